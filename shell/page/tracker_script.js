(function () {
    if (window.__mivoCrmDesktopTracker) {
        return;
    }
    window.__mivoCrmDesktopTracker = true;

    function emit(type, payload) {
        try {
            if (!window.host_webview || !window.host_webview.callHandler) {
                return;
            }
            var message = {
                type: type,
                at: new Date().toISOString(),
                url: location.href,
                title: document.title || ''
            };
            Object.keys(payload || {}).forEach(function (key) {
                message[key] = payload[key];
            });
            window.host_webview.callHandler('mivoCrmDesktopEvent', message);
        } catch (ignored) {
        }
    }

    document.addEventListener('click', function (event) {
        try {
            var node = event.target;
            var target = node && typeof node.closest === 'function'
                ? node.closest('a, button, [role="button"], input[type="submit"]')
                : null;
            if (!target) {
                return;
            }
            var text = (target.innerText || target.value || target.getAttribute('aria-label') || '')
                .trim()
                .slice(0, 120);
            emit('click', {
                text: text,
                href: typeof target.href === 'string' ? target.href : '',
                id: target.id || ''
            });
        } catch (ignored) {
        }
    }, true);

    window.addEventListener('error', function (event) {
        try {
            emit('js_error', {
                message: event.message || '',
                source: event.filename || '',
                line: event.lineno || 0
            });
        } catch (ignored) {
        }
    });

    window.addEventListener('unhandledrejection', function (event) {
        try {
            emit('promise_error', { message: event.reason ? String(event.reason) : '' });
        } catch (ignored) {
        }
    });

    emit('desktop_tracker_ready', {});
})();
