// Runs at document creation in the bridge's own script world, after qwebchannel.js. Page
// scripts share the document with it but none of its variables, so only this script reaches
// the channel's transport; page code reaches it through events on the document.
(function () {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
        return;
    }
    var CALL_EVENT = 'mivo-host-webview-call';
    var REPLY_EVENT = 'mivo-host-webview-reply';
    // The program refuses larger calls itself; they are given up here so they never cross
    // into the program's process at all.
    var MAX_CALL_CHARS = 256 * 1024;
    // Calls on their way to the shell are held in the browser's own process until the shell
    // answers them, so only a few travel at a time; the others wait here. When the page calls
    // faster than the shell answers, the oldest waiting calls are given up, and the next call
    // that leaves tells the shell how many.
    var MAX_TRAVELLING = 16;
    var MAX_TRAVELLING_CHARS = 1 << 20;
    var MAX_WAITING = 1000;

    var documentName = Array.prototype.map.call(crypto.getRandomValues(new Uint8Array(16)),
        function (byte) { return (byte + 256).toString(16).slice(1); }).join('');
    var host = null;
    var travelling = 0;
    var travellingChars = 0;
    var waiting = [];
    var first = 0;
    var dropped = 0;

    new QWebChannel(qt.webChannelTransport, function (channel) {
        host = channel.objects.mivoHostBridge;
        send();
    });

    function reply(id, text) {
        document.dispatchEvent(new CustomEvent(REPLY_EVENT, { detail: { id: id, reply: text } }));
    }

    function send() {
        while (host && first < waiting.length) {
            var call = waiting[first];
            if (travelling > 0 && (travelling >= MAX_TRAVELLING ||
                                   travellingChars + call.chars > MAX_TRAVELLING_CHARS)) {
                return;
            }
            takeFirst();
            travel(call);
        }
    }

    function takeFirst() {
        waiting[first] = undefined;
        first += 1;
        if (first > 64 && first * 2 > waiting.length) {
            waiting = waiting.slice(first);
            first = 0;
        }
    }

    function travel(call) {
        travelling += 1;
        travellingChars += call.chars;
        var lost = dropped;
        dropped = 0;
        host.callHandler(call.name, call.text, documentName, lost, function (answer) {
            travelling -= 1;
            travellingChars -= call.chars;
            reply(call.id, answer);
            send();
        });
    }

    document.addEventListener(CALL_EVENT, function (event) {
        var call = event.detail;
        if (!call || typeof call.id !== 'number' || typeof call.name !== 'string' ||
            typeof call.text !== 'string') {
            return;
        }
        var chars = call.name.length + call.text.length;
        if (chars > MAX_CALL_CHARS) {
            dropped += 1;
            reply(call.id, 'null');
            return;
        }
        if (waiting.length - first >= MAX_WAITING) {
            reply(waiting[first].id, 'null');
            takeFirst();
            dropped += 1;
        }
        waiting.push({ id: call.id, name: call.name, text: call.text, chars: chars });
        send();
    }, true);
})();
