// Runs at document creation in the page's own world. The engine's Badging API reaches no dock:
// CRM pages get navigator.setAppBadge and clearAppBadge of the shell, which shows the badge.
(function (crmOrigin, handlerName) {
    if (location.origin !== crmOrigin) {
        return;
    }
    function send(badge) {
        if (!window.host_webview) {
            return Promise.reject(new DOMException('The badge cannot be shown.', 'InvalidStateError'));
        }
        return window.host_webview.callHandler(handlerName, badge).then(function () {});
    }
    // As the web's own: no argument sets a mark, 0 clears, anything not a count is refused.
    function setAppBadge(contents) {
        if (contents === undefined) {
            return send({ mark: true });
        }
        var count = Number(contents);
        if (!Number.isFinite(count) || count < 0 || count > Number.MAX_SAFE_INTEGER) {
            return Promise.reject(new TypeError(
                "Failed to execute 'setAppBadge' on 'Navigator': Value is outside the " +
                "'unsigned long long' value range."));
        }
        return send({ count: Math.trunc(count) });
    }
    function clearAppBadge() {
        return send({ count: 0 });
    }
    [['setAppBadge', setAppBadge], ['clearAppBadge', clearAppBadge]].forEach(function (entry) {
        Object.defineProperty(Navigator.prototype, entry[0], {
            value: entry[1], writable: true, configurable: true, enumerable: true
        });
    });
})
