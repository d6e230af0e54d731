// Runs at document creation in the page's own world, after qwebchannel.js.
(function () {
    if (window.host_webview || typeof qt === 'undefined' || !qt.webChannelTransport) {
        return;
    }
    // Calls on their way to the shell are held in the browser's own process until the shell
    // answers them, so only a few travel at a time; the others wait here, in the page. A page
    // that calls faster than the shell answers loses its oldest waiting calls, and the next
    // call that leaves tells the shell how many were lost.
    var MAX_TRAVELLING = 16;
    var MAX_TRAVELLING_CHARS = 1 << 20;
    var MAX_WAITING = 1000;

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

    function send() {
        while (host && first < waiting.length) {
            var call = waiting[first];
            if (travelling > 0 && (travelling >= MAX_TRAVELLING ||
                                   travellingChars + call.text.length > MAX_TRAVELLING_CHARS)) {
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
        travellingChars += call.text.length;
        var lost = dropped;
        dropped = 0;
        host.callHandler(call.name, call.text, lost, function (reply) {
            travelling -= 1;
            travellingChars -= call.text.length;
            call.resolve(JSON.parse(reply));
            send();
        });
    }

    function callHandler(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        var text;
        try {
            text = JSON.stringify(args);
        } catch (error) {
            return Promise.reject(error);
        }
        return new Promise(function (resolve) {
            if (waiting.length - first >= MAX_WAITING) {
                // Resolved, not rejected: a rejection nobody handles would be reported as a
                // page error, which is one more call.
                waiting[first].resolve(null);
                takeFirst();
                dropped += 1;
            }
            waiting.push({ name: String(name), text: text, resolve: resolve });
            send();
        });
    }
    Object.defineProperty(window, 'host_webview', {
        value: Object.freeze({ callHandler: callHandler }),
        writable: false,
        configurable: false,
        enumerable: false
    });
})();
