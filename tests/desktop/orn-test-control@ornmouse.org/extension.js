// Test only, never shipped: the headless shell has no input devices, so the tests list and
// activate windows through this object.
const { Gio } = imports.gi;
const Main = imports.ui.main;

const IFACE = `<node><interface name="org.orn.TestControl">
  <method name="Windows"><arg type="as" direction="out"/></method>
  <method name="Titles"><arg type="as" direction="out"/></method>
  <method name="Focused"><arg type="s" direction="out"/></method>
  <method name="Notifications"><arg type="as" direction="out"/></method>
  <method name="Activate"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>`;

class TestControl {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._object.export(Gio.DBus.session, '/org/orn/TestControl');
    }

    disable() {
        this._object.unexport();
        this._object = null;
    }

    _windows() {
        return global.get_window_actors().map(a => a.get_meta_window());
    }

    Windows() {
        return this._windows().map(w => String(w.get_wm_class()));
    }

    Titles() {
        return this._windows().map(w => String(w.get_title()));
    }

    Focused() {
        const w = global.display.focus_window;
        return w ? String(w.get_wm_class()) : '';
    }

    Notifications() {
        const out = [];
        for (const source of Main.messageTray.getSources())
            for (const n of source.notifications)
                out.push(`${source.title}\t${n.title}\t${n.bannerBodyText || ''}`);
        return out;
    }

    Activate(cls) {
        const w = this._windows().find(x => x.get_wm_class() === cls);
        if (!w) return false;
        w.activate(global.get_current_time());
        return true;
    }
}

function init() {
    return new TestControl();
}
