// Tells the mouse's monitor which window has the focus: GNOME on Wayland gives other programs no
// other way to learn it. Each change is a signal on the session bus from gnome-shell's own name,
// with the window class, instance, application id and process id (as text), the shape the KWin
// script reports in; Report() repeats the current one for a monitor that just started.
const { Gio, GLib, Shell } = imports.gi;

const PATH = '/org/orn/FocusReport';
const IFACE = `<node><interface name="org.orn.FocusReport">
  <method name="Report"/>
  <signal name="Activated">
    <arg type="s" name="windowClass"/><arg type="s" name="instance"/>
    <arg type="s" name="appId"/><arg type="s" name="pid"/>
  </signal>
</interface></node>`;

class FocusReport {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._object.export(Gio.DBus.session, PATH);
        this._focus = global.display.connect('notify::focus-window', () => this.Report());
        this.Report();  // for a monitor that runs already
    }

    disable() {
        global.display.disconnect(this._focus);
        this._object.unexport();
        this._object = null;
    }

    Report() {
        const w = global.display.focus_window;
        const app = w ? Shell.WindowTracker.get_default().get_window_app(w) : null;
        // A window without a desktop entry gets a made-up application ("window:N"): no id.
        const appId = app && !app.is_window_backed() ? app.get_id().replace(/\.desktop$/, '') : '';
        const pid = w && w.get_pid() > 0 ? String(w.get_pid()) : '';
        this._object.emit_signal('Activated', new GLib.Variant('(ssss)',
            [w ? w.get_wm_class() || '' : '', w ? w.get_wm_class_instance() || '' : '', appId, pid]));
    }
}

function init() {
    return new FocusReport();
}
