// Runs at document creation in the page's own world. It holds nothing but the page's side of
// window.host_webview: the calls go as events to the bridge's script in its own world.
(function () {
    if (window.host_webview) {
        return;
    }
    var CALL_EVENT = 'mivo-host-webview-call';
    var REPLY_EVENT = 'mivo-host-webview-reply';
    // Taken now, before any page script can replace them.
    var doc = document;
    var dispatch = EventTarget.prototype.dispatchEvent;
    var listen = EventTarget.prototype.addEventListener;
    var Event = CustomEvent;
    var stringify = JSON.stringify;
    var parse = JSON.parse;
    var pending = new Map();
    var nextId = 1;

    listen.call(doc, REPLY_EVENT, function (event) {
        var answer = event.detail;
        if (!answer || !pending.has(answer.id)) {
            return;
        }
        var resolve = pending.get(answer.id);
        pending.delete(answer.id);
        var value = null;
        try {
            value = parse(answer.reply);
        } catch (ignored) {
        }
        resolve(value);
    }, true);

    function callHandler(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        var text;
        try {
            text = stringify(args);
        } catch (error) {
            return Promise.reject(error);
        }
        return new Promise(function (resolve) {
            var id = nextId++;
            pending.set(id, resolve);
            dispatch.call(doc, new Event(CALL_EVENT, {
                detail: { id: id, name: String(name), text: String(text) }
            }));
        });
    }
    Object.defineProperty(window, 'host_webview', {
        value: Object.freeze({ callHandler: callHandler }),
        writable: false,
        configurable: false,
        enumerable: false
    });
})();
