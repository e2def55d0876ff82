
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var call = Function.prototype.call;
    var getter = function (proto, name) { return call.bind(Object.getOwnPropertyDescriptor(proto, name).get); };
    var type = get(Document.prototype, 'contentType', document);
    if (type !== 'text/html' && type !== 'application/xhtml+xml')
        return null;
