/*
 * Vantor Scenery map pages: what the 2D and the 3D page share.
 *
 * The program drives the pages with small scripts written against a "google.maps"-like interface
 * (positions are "new google.maps.LatLng(lat, lng)", the map is the global "map"). This file gives
 * that interface on top of Leaflet, drawing a coordinate grid where a map would show its tiles, so
 * that the pages work without any network. When leaflet.js is missing the pages still answer every call and
 * keep their state; they only draw nothing.
 *
 * Plain ES5 on purpose: QtWebKit's JavaScript engine is old.
 */
(function (global) {
    'use strict';

    var MIN_ZOOM = 1;
    var MAX_ZOOM = 22;
    var LOG_LIMIT = 20000;

    function isArray(v) {
        return Object.prototype.toString.call(v) === '[object Array]';
    }

    // One text per call the program made, for tests and for the web inspector. Old entries are
    // dropped so that a long session with many country changes does not grow it for ever.
    global.__log = [];

    function describe(v) {
        if (v instanceof LatLng) {
            return 'LatLng(' + v._lat + ',' + v._lng + ')';
        }
        if (isArray(v)) {
            var parts = [];
            for (var i = 0; i < v.length; ++i) {
                parts.push(describe(v[i]));
            }
            return '[' + parts.join(',') + ']';
        }
        if (typeof v === 'string') {
            return JSON.stringify(v);
        }
        if (v !== null && typeof v === 'object') {
            return 'object';
        }
        return String(v);
    }

    function record(name, args) {
        try {
            var log = global.__log;
            if (!isArray(log)) {
                log = global.__log = [];
            }
            if (log.length >= LOG_LIMIT) {
                log.splice(0, LOG_LIMIT / 2);
            }
            var parts = [];
            for (var i = 0; i < args.length; ++i) {
                parts.push(describe(args[i]));
            }
            log.push(name + '(' + parts.join(',') + ')');
        } catch (e) {
            // The log is a convenience; it never stops a call.
        }
    }

    // Calls a slot of the program's "Scenery" object when the program has published it and the
    // slot exists. The arguments are spelt out one by one: the bridge picks a slot by the number of
    // arguments, and its methods are not ordinary functions that support apply().
    function callScenery(slot, args) {
        var bridge = global.Scenery;
        args = args || [];
        if (!bridge || typeof bridge[slot] !== 'function') {
            return false;
        }
        try {
            switch (args.length) {
            case 0: bridge[slot](); break;
            case 1: bridge[slot](args[0]); break;
            case 2: bridge[slot](args[0], args[1]); break;
            case 3: bridge[slot](args[0], args[1], args[2]); break;
            default: bridge[slot](args[0], args[1], args[2], args[3]); break;
            }
        } catch (e) {
            record('! Scenery.' + slot, [String(e)]);
            return false;
        }
        return true;
    }

    // A problem inside the page goes to the log and to the program's debug output, never up into
    // the program's script, where a throw would silently drop every statement after it.
    function report(text) {
        record('!', [text]);
        callScenery('sSomething', [text]);
    }

    // Wraps a function the program calls: it is logged, and whatever goes wrong inside stays inside.
    function guard(name, fn) {
        return function () {
            record(name, arguments);
            try {
                return fn.apply(this, arguments);
            } catch (e) {
                report(name + ': ' + e);
                return undefined;
            }
        };
    }

    function LatLng(lat, lng) {
        if (!(this instanceof LatLng)) {
            return new LatLng(lat, lng);
        }
        this._lat = Number(lat);
        this._lng = Number(lng);
    }
    LatLng.prototype.lat = function () { return this._lat; };
    LatLng.prototype.lng = function () { return this._lng; };
    LatLng.prototype.toString = function () { return '(' + this._lat + ', ' + this._lng + ')'; };

    // Brings a longitude into (-180, 180], the range the program writes.
    function wrapLon(lon) {
        if (!isFinite(lon)) {
            return lon;
        }
        lon = lon % 360;
        if (lon < 0) {
            lon += 360;
        }
        if (lon > 180) {
            lon -= 360;
        }
        return lon;
    }

    // [lat, lng] of anything that reasonably names a position, or null: the program's LatLng,
    // Leaflet's {lat, lng}, an array.
    function position(v) {
        var lat, lng;
        if (v instanceof LatLng) {
            lat = v._lat;
            lng = v._lng;
        } else if (isArray(v) && v.length >= 2) {
            lat = Number(v[0]);
            lng = Number(v[1]);
        } else if (v && typeof v.lat === 'function' && typeof v.lng === 'function') {
            lat = Number(v.lat());
            lng = Number(v.lng());
        } else if (v && typeof v === 'object') {
            lat = Number(v.lat);
            lng = Number(v.lng);
        } else {
            return null;
        }
        if (!isFinite(lat) || !isFinite(lng) || lat < -90 || lat > 90) {
            return null;
        }
        return [lat, lng];
    }

    // The valid positions of a path; anything else in it is skipped.
    function positions(path) {
        var result = [];
        if (!isArray(path)) {
            return result;
        }
        for (var i = 0; i < path.length; ++i) {
            var p = position(path[i]);
            if (p) {
                result.push(p);
            }
        }
        return result;
    }

    function toNumber(v) {
        var n = (typeof v === 'number') ? v : parseFloat(v);
        return isFinite(n) ? n : NaN;
    }

    // A flag the program sends as true or false; an omitted one means dflt.
    function toFlag(v, dflt) {
        if (v === undefined) {
            return dflt;
        }
        return !(v === false || v === 0 || v === null || v === 'false' || v === '0');
    }

    function escapeHtml(text) {
        return String(text === undefined || text === null ? '' : text)
            .replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
            .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
    }

    // ---- The coordinate grid drawn where a map would show its tiles ----

    // Grid steps in arc-seconds, from coarse to fine.
    var GRID_STEPS = [108000, 36000, 18000, 7200, 3600, 1800, 1200, 600, 300, 120, 60, 30, 20, 10, 5,
                      2, 1, 0.5, 0.2, 0.1];
    var GRID_MIN_PIXELS = 90;

    function gridStep(zoom) {
        var pixelsPerArcSecond = 256 * Math.pow(2, zoom) / 1296000;
        var step = GRID_STEPS[0];
        for (var i = 0; i < GRID_STEPS.length; ++i) {
            if (GRID_STEPS[i] * pixelsPerArcSecond < GRID_MIN_PIXELS) {
                break;
            }
            step = GRID_STEPS[i];
        }
        return step;
    }

    function pad2(n) {
        return (n < 10 ? '0' : '') + n;
    }

    // "45°43'N", written as finely as the grid step needs.
    function gridLabel(arcSeconds, step, positive, negative) {
        var v = Math.round(Math.abs(arcSeconds) * 10) / 10;
        var d = Math.floor(v / 3600);
        var m = Math.floor((v - d * 3600) / 60);
        var s = Math.round((v - d * 3600 - m * 60) * 10) / 10;
        var text = d + '\u00b0';
        if (step % 3600 !== 0) {
            text += pad2(m) + '\'';
        }
        if (step % 60 !== 0) {
            text += (s < 10 ? '0' : '') + (step < 1 ? s.toFixed(1) : Math.round(s)) + '"';
        }
        return text + (arcSeconds < 0 ? negative : (arcSeconds > 0 ? positive : ''));
    }

    // Calls fn(arcSeconds) for every grid line from one value to another. Counted, not stepped: far
    // enough out (a stored centre many turns away) adding a step no longer changes the value. More
    // lines than a view can show draws none.
    function eachGridLine(from, to, step, fn) {
        var first = Math.ceil(from * 3600 / step);
        var count = Math.floor(to * 3600 / step) - first + 1;
        if (!(count > 0 && count <= 1000)) {
            return;
        }
        for (var i = 0; i < count; ++i) {
            fn((first + i) * step);
        }
    }

    // The lines and their coordinates, drawn over the whole view on every move: a few dozen
    // elements, far cheaper than drawing canvas tiles again each time the program sets the centre.
    // The lines lie under every marker and outline; the coordinates, along the top and the right
    // side of the view, over them.
    function Grid(view) {
        var self = this;
        var container = view.getContainer();
        this.view = view;
        this.lines = global.L.DomUtil.create('div', 'vantor-grid-lines', container);
        this.box = global.L.DomUtil.create('div', 'vantor-grid-labels', container);
        view.on('move zoom resize viewreset', function () { self.update(); });
        this.update();
    }

    Grid.prototype.update = function () {
        var view = this.view;
        var size = view.getSize();
        var bounds = view.getBounds();
        var step = gridStep(view.getZoom());
        var center = view.getCenter();
        var lines = [];
        var labels = [];
        eachGridLine(bounds.getWest(), bounds.getEast(), step, function (value) {
            var x = Math.round(view.latLngToContainerPoint([center.lat, value / 3600]).x);
            lines.push('<div class="vantor-grid-line" style="left:' + x + 'px;top:0;width:1px;height:100%"></div>');
            labels.push('<span class="vantor-grid-label" style="left:' + (x + 3) + 'px;top:2px">' +
                        gridLabel(wrapLon(value / 3600) * 3600, step, 'E', 'W') + '</span>');
        });
        eachGridLine(bounds.getSouth(), bounds.getNorth(), step, function (value) {
            var y = Math.round(view.latLngToContainerPoint([value / 3600, center.lng]).y);
            lines.push('<div class="vantor-grid-line" style="left:0;top:' + y + 'px;width:100%;height:1px"></div>');
            labels.push('<span class="vantor-grid-label" style="right:2px;top:' + (y - 14) + 'px">' +
                        gridLabel(value, step, 'N', 'S') + '</span>');
        });
        var shown = size.x > 0;
        this.lines.innerHTML = shown ? lines.join('') : '';
        this.box.innerHTML = shown ? labels.join('') : '';
    };

    // ---- The global "map" the program talks to ----

    function clampZoom(zoom) {
        return Math.max(MIN_ZOOM, Math.min(MAX_ZOOM, Math.round(zoom)));
    }

    // options: lat, lng, zoom of the first view; interactive false for a page that only follows
    // the program (the 2D page lies under the plan view, which takes the mouse).
    function MapView(elementId, options) {
        var element = document.getElementById(elementId);
        var interactive = options.interactive !== false;
        this._center = [options.lat, options.lng];
        this._zoom = clampZoom(options.zoom);
        this.view = null;
        if (global.L && element) {
            // No animations: the program reads the centre and the zoom back right after setting them.
            this.view = global.L.map(element, {
                center: this._center,
                zoom: this._zoom,
                minZoom: MIN_ZOOM,
                maxZoom: MAX_ZOOM,
                zoomAnimation: false,
                fadeAnimation: false,
                markerZoomAnimation: false,
                inertia: false,
                preferCanvas: true,
                attributionControl: false,
                zoomControl: interactive,
                dragging: interactive,
                scrollWheelZoom: interactive,
                doubleClickZoom: interactive,
                boxZoom: interactive,
                keyboard: interactive,
                touchZoom: interactive
            });
            this.grid = new Grid(this.view);
        }
    }

    MapView.prototype.setCenter = guard('map.setCenter', function (latLng) {
        var p = position(latLng);
        if (!p) {
            report('map.setCenter: no position in ' + describe(latLng));
            return;
        }
        this._center = p;
        if (this.view) {
            // A reset, not a pan: a pan moves by whole pixels and the centre read back would be off.
            this.view.setView(p, this.view.getZoom(), { reset: true });
        }
    });

    MapView.prototype.getCenter = guard('map.getCenter', function () {
        var lat = this._center[0];
        var lng = this._center[1];
        if (this.view) {
            var c = this.view.getCenter();
            lat = c.lat;
            lng = c.lng;
        }
        return new LatLng(lat, wrapLon(lng));
    });

    MapView.prototype.setZoom = guard('map.setZoom', function (zoom) {
        var z = toNumber(zoom);
        if (isNaN(z)) {
            report('map.setZoom: no zoom level in ' + describe(zoom));
            return;
        }
        this._zoom = clampZoom(z);
        if (this.view) {
            this.view.setView(this.view.getCenter(), this._zoom, { reset: true });
        }
    });

    // The program calls it as "map.getZoom(map.getZoom());": any argument is ignored.
    MapView.prototype.getZoom = guard('map.getZoom', function () {
        return this.view ? this.view.getZoom() : this._zoom;
    });

    // The web view changed size. The centre stays where it was; the program sets it again anyway.
    MapView.prototype.resize = function () {
        if (this.view) {
            var center = this.view.getCenter();
            this.view.invalidateSize({ animate: false, pan: false });
            this.view.setView(center, this.view.getZoom(), { reset: true });
        }
    };

    global.google = global.google || {};
    global.google.maps = global.google.maps || {};
    global.google.maps.LatLng = LatLng;
    global.google.maps.event = {
        trigger: guard('google.maps.event.trigger', function (target, eventName) {
            if (target instanceof MapView && eventName === 'resize') {
                target.resize();
            }
        })
    };

    global.VantorMap = {
        MIN_ZOOM: MIN_ZOOM,
        MAX_ZOOM: MAX_ZOOM,
        create: function (elementId, options) { return new MapView(elementId, options); },
        guard: guard,
        report: report,
        callScenery: callScenery,
        position: position,
        positions: positions,
        toNumber: toNumber,
        toFlag: toFlag,
        wrapLon: wrapLon,
        escapeHtml: escapeHtml,
        isArray: isArray,
        gridStep: gridStep,
        gridLabel: gridLabel
    };
}(this));
