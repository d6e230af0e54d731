// Runs at document creation in the page's own world, after qwebchannel.js.
(function () {
    if (window.host_webview || typeof qt === 'undefined' || !qt.webChannelTransport) {
        return;
    }
    var bridge = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            resolve(channel.objects.mivoHostBridge);
        });
    });
    function callHandler(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        var text;
        try {
            text = JSON.stringify(args);
        } catch (error) {
            return Promise.reject(error);
        }
        return bridge.then(function (host) {
            return new Promise(function (resolve) {
                host.callHandler(String(name), text, function (reply) {
                    resolve(JSON.parse(reply));
                });
            });
        });
    }
    Object.defineProperty(window, 'host_webview', {
        value: Object.freeze({ callHandler: callHandler }),
        writable: false,
        configurable: false,
        enumerable: false
    });
})();
