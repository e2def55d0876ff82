// Fills the editor that stands for control values.elementIndex of form
// values.formIndex: values.text as written, values.html for an HTML editor.
(function (values) { try {
    var text = values.text;
    var html = values.html;
    // The prototypes' getters: a form named "forms" or a control named
    // "elements" would stand in for the properties themselves.
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), values.formIndex);
    var control = form && HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form),
                                                             values.elementIndex);
    if (!control)
        return 'none';
    // SCEditor keeps its instance on the text area it replaces. Its own
    // source-view text area comes first in the form, so that is often the
    // one found: its editor is the one whose container holds it.
    var sc = control._sceditor;
    var container = control.closest('.sceditor-container');
    if (!sc && container) {
        var areas = form.getElementsByTagName('textarea');
        for (var k = 0; k < areas.length; ++k) {
            var candidate = areas[k]._sceditor;
            if (candidate && typeof candidate.getContentAreaContainer === 'function'
                && container.contains(candidate.getContentAreaContainer()))
                sc = candidate;
        }
    }
    // In the BBCode format the source view sends the text as written; the
    // WYSIWYG view would rewrite it.
    if (sc && typeof sc.val === 'function') {
        if (sc.opts && sc.opts.format === 'bbcode') {
            sc.sourceMode(true);
            sc.val(text, false);
        } else {
            sc.val(html);
        }
        sc.updateOriginal();
        return 'sceditor';
    }
    var ck4 = window.CKEDITOR;
    if (ck4 && ck4.instances) {
        for (var name in ck4.instances) {
            var editor4 = ck4.instances[name];
            if (editor4 && editor4.element && editor4.element.$ === control) {
                editor4.setData(html, { callback: function () { editor4.updateElement(); } });
                return 'ckeditor4';
            }
        }
    }
    var editables = document.querySelectorAll('.ck-editor__editable');
    for (var i = 0; i < editables.length; ++i) {
        var editor5 = editables[i].ckeditorInstance;
        if (editor5 && editor5.sourceElement === control) {
            editor5.setData(html);
            if (typeof editor5.updateSourceElement === 'function')
                editor5.updateSourceElement();
            return 'ckeditor5';
        }
    }
    var tiny = window.tinymce || window.tinyMCE;
    if (tiny && typeof tiny.get === 'function') {
        var editors = tiny.get();
        for (var j = 0; editors && j < editors.length; ++j) {
            if (editors[j].getElement() === control) {
                editors[j].setContent(html);
                editors[j].save();
                return 'tinymce';
            }
        }
    }
    return 'none';
} catch (e) { return 'failed'; } })
