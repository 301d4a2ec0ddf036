/*
 * Vantor Scenery 3D map page: the airports of a country, the current airport with its runways and
 * ILS, and the objects of the open 3D project with their footprints.
 *
 * The program sends the functions below in scripts of several statements and publishes itself as
 * the window object "Scenery"; the page calls its slots back when the user drags, clicks or picks
 * a context menu action. Needs vantor-map.js, the global "map" and the texts in VANTOR_TEXTS.
 *
 * Plain ES5 on purpose: QtWebKit's JavaScript engine is old.
 */
(function (global) {
    'use strict';

    var V = global.VantorMap;
    var L = global.L;
    var view = global.map ? global.map.view : null;
    var texts = global.VANTOR_TEXTS || {};
    var guard = V.guard;
    var hasOwn = Object.prototype.hasOwnProperty;

    function text(key) {
        return hasOwn.call(texts, key) ? texts[key] : key;
    }

    function asText(v) {
        return v === undefined || v === null ? '' : String(v);
    }

    function latLngOf(layer) {
        var p = layer.getLatLng();
        return [p.lat, V.wrapLon(p.lng)];
    }

    // Object types get their own colour; the selected object is always red.
    var TYPE_COLOURS = ['#7f8c8d', '#2e86c1', '#28b463', '#d68910', '#8e44ad', '#16a085', '#a04000',
                        '#c71585'];
    var SELECTED_COLOUR = '#e02020';

    function typeColour(modelType) {
        var n = Math.abs(Math.round(V.toNumber(modelType))) || 0;
        return TYPE_COLOURS[n % TYPE_COLOURS.length];
    }

    function icon(className, html) {
        return L.divIcon({ className: 'vantor-icon ' + className, html: html || '', iconSize: null });
    }

    function remove(layer) {
        if (layer && view) {
            view.removeLayer(layer);
        }
    }

    // ---- Context menu ----

    var menu = null;

    function closeMenu() {
        if (menu) {
            menu.parentNode.removeChild(menu);
            menu = null;
        }
    }

    // items: [{ action, label, run }]; the action name lets a test find an item.
    function openMenu(containerPoint, items) {
        closeMenu();
        if (!view || !items.length) {
            return;
        }
        menu = L.DomUtil.create('div', 'vantor-menu', view.getContainer());
        L.DomEvent.disableClickPropagation(menu);
        L.DomEvent.on(menu, 'contextmenu', L.DomEvent.stop);
        for (var i = 0; i < items.length; ++i) {
            var item = L.DomUtil.create('div', 'vantor-menu-item', menu);
            item.setAttribute('data-action', items[i].action);
            item.appendChild(document.createTextNode(items[i].label));
            item.onclick = (function (run) {
                return function () {
                    closeMenu();
                    run();
                };
            }(items[i].run));
        }
        var size = view.getSize();
        var x = Math.min(containerPoint.x, Math.max(0, size.x - menu.offsetWidth));
        var y = Math.min(containerPoint.y, Math.max(0, size.y - menu.offsetHeight));
        menu.style.left = x + 'px';
        menu.style.top = y + 'px';
    }

    // ---- Airports ----

    var airports = {};

    // The current airport: a marker of its own above the country's markers, which the user may
    // drag while the program has made the airport editable. It exists before any setLastApt.
    var lastApt = {
        ident: '',
        draggable: false,
        position: null,
        marker: null,
        setDraggable: guard('lastApt.setDraggable', function (on) {
            lastApt.draggable = V.toFlag(on, lastApt.draggable);
            drawLastApt();
        })
    };

    function drawLastApt() {
        remove(lastApt.marker);
        lastApt.marker = null;
        if (!view || !lastApt.position) {
            return;
        }
        var marker = L.marker(lastApt.position, {
            icon: icon('vantor-last-apt' + (lastApt.draggable ? ' vantor-editable' : ''),
                       '<span class="vantor-label">' + V.escapeHtml(lastApt.ident) + '</span>'),
            draggable: lastApt.draggable,
            zIndexOffset: 1000,
            keyboard: false
        });
        marker.bindTooltip(V.escapeHtml(lastApt.ident), { direction: 'top' });
        marker.on('dragend', function () {
            var p = latLngOf(marker);
            lastApt.position = p;
            var apt = airports[lastApt.ident];
            if (apt) {
                apt.position = p;
                if (apt.layer) {
                    apt.layer.setLatLng(p);
                }
            }
            V.callScenery('sMoveApt', [p[0], p[1]]);
        });
        marker.on('contextmenu', function (e) {
            openMenu(e.containerPoint, lastAptItems());
        });
        marker.addTo(view);
        lastApt.marker = marker;
    }

    function lastAptItems() {
        return [
            { action: 'centerApt', label: text('centerApt'), run: function () {
                V.callScenery('sMapCenterApt', []);
            } },
            { action: 'editApt', label: text(lastApt.draggable ? 'endEditApt' : 'editApt'), run: function () {
                V.callScenery('sMapEditApt', [lastApt.ident]);
            } }
        ];
    }

    global.clearAllAPTMarker = guard('clearAllAPTMarker', function () {
        for (var ident in airports) {
            if (hasOwn.call(airports, ident)) {
                remove(airports[ident].layer);
            }
        }
        airports = {};
    });

    global.addAPTMarker = guard('addAPTMarker', function (latLng, ident, kind, title) {
        var p = V.position(latLng);
        ident = asText(ident);
        if (!p) {
            V.report('addAPTMarker: no position for ' + ident);
            return;
        }
        if (airports[ident]) {
            remove(airports[ident].layer);
        }
        var apt = { position: p, title: title === undefined ? ident : asText(title), layer: null };
        airports[ident] = apt;
        if (view) {
            // Thousands of these come with a country: circles on the shared canvas stay fast.
            apt.layer = L.circleMarker(p, {
                radius: kind === 1 || kind === undefined ? 5 : 4,
                color: '#1f3a93',
                weight: 1,
                fillColor: '#5d8aa8',
                fillOpacity: 0.85,
                bubblingMouseEvents: false
            });
            apt.layer.bindTooltip(V.escapeHtml(apt.title), { direction: 'top' });
            apt.layer.on('click', function () {
                V.callScenery('sShowAptProperties', [ident]);
            });
            apt.layer.on('contextmenu', function (e) {
                openMenu(e.containerPoint, [{ action: 'aptProperties', label: text('aptProperties'),
                    run: function () { V.callScenery('sShowAptProperties', [ident]); } }]);
            });
            apt.layer.addTo(view);
            // Under the runways, ILS and footprints even when the country comes after them.
            apt.layer.bringToBack();
        }
        if (ident === lastApt.ident) {
            lastApt.position = p;
            drawLastApt();
        }
    });

    global.setLastApt = guard('setLastApt', function (ident) {
        lastApt.ident = asText(ident);
        lastApt.position = airports[lastApt.ident] ? airports[lastApt.ident].position : null;
        drawLastApt();
    });

    global.lastApt = lastApt;

    // ---- Runways and ILS of the current airport ----

    var runwayEnds = [];
    var runways = [];
    var ilsMarkers = [];

    function clearList(list) {
        for (var i = 0; i < list.length; ++i) {
            remove(list[i].layer);
        }
        list.length = 0;
    }

    global.clearMkrRwy = guard('clearMkrRwy', function () {
        clearList(runwayEnds);
    });

    global.addRWYMarker = guard('addRWYMarker', function (latLng, endId) {
        var p = V.position(latLng);
        var id = asText(endId);
        if (!p) {
            V.report('addRWYMarker: no position for ' + id);
            return;
        }
        var end = { id: id, position: p, layer: null };
        runwayEnds.push(end);
        if (view) {
            var marker = L.marker(p, { icon: icon('vantor-rwy-end', V.escapeHtml(id)), draggable: true,
                                      keyboard: false });
            marker.on('drag', function () {
                var q = latLngOf(marker);
                V.callScenery('sRwyDrag', [id, q[0], q[1]]);
            });
            marker.on('dragend', function () {
                var q = latLngOf(marker);
                end.position = q;
                V.callScenery('sRwyDrag', [id, q[0], q[1]]);
                V.callScenery('sRwyDragEnd', [id]);
            });
            end.layer = marker.addTo(view);
        }
    });

    global.clearRwy = guard('clearRwy', function () {
        clearList(runways);
    });

    global.drawRwy = guard('drawRwy', function (high, low) {
        var h = V.position(high);
        var l = V.position(low);
        if (!h || !l) {
            V.report('drawRwy: a runway end has no position');
            return;
        }
        var runway = { ends: [h, l], layer: null };
        runways.push(runway);
        if (view) {
            runway.layer = L.polyline([h, l], { color: '#3d3d3d', weight: 6, opacity: 0.9, lineCap: 'butt',
                                                interactive: false }).addTo(view);
        }
    });

    global.clearIls = guard('clearIls', function () {
        clearList(ilsMarkers);
    });

    // The position a distance in nautical miles away on a true bearing, flat earth: good enough for
    // a few miles.
    function offset(p, bearingDeg, nm) {
        var b = bearingDeg * Math.PI / 180;
        return [p[0] + nm * Math.cos(b) / 60,
                p[1] + nm * Math.sin(b) / 60 / Math.max(0.01, Math.cos(p[0] * Math.PI / 180))];
    }

    // An ILS stands at the threshold it serves; the approach comes from the opposite of the runway's
    // heading, drawn as a narrow cone.
    global.addILSMarker = guard('addILSMarker', function (latLng, name, heading) {
        var p = V.position(latLng);
        var course = V.toNumber(heading);
        name = asText(name);
        if (!p) {
            V.report('addILSMarker: no position for ' + name);
            return;
        }
        var ils = { name: name, position: p, heading: course, layer: null };
        ilsMarkers.push(ils);
        if (view) {
            var style = { color: '#b9770e', weight: 1, fillColor: '#f5b041', fillOpacity: 0.45 };
            ils.layer = isNaN(course)
                ? L.circleMarker(p, { radius: 6, color: style.color, fillColor: style.fillColor,
                                      fillOpacity: 0.6 })
                : L.polygon([p, offset(p, course + 180 - 3, 3), offset(p, course + 180 + 3, 3)], style);
            ils.layer.bindTooltip(V.escapeHtml(name), { sticky: true });
            ils.layer.addTo(view);
        }
    });

    // ---- Objects of the 3D project ----

    // Markers are filed by object id, the last word of their name ("HANGAR.OBJ 7"); polygons by
    // order of arrival in list3DPoly, which is the object id too, since the program sends them in id
    // order after every clear.
    var objects = {};
    var objectsDraggable = false;
    var polygonsShown = true;
    var copiedObject = '';

    function objectId(name) {
        var words = asText(name).replace(/\s+$/, '').split(/\s+/);
        var last = words[words.length - 1];
        return /^\d+$/.test(last) ? parseInt(last, 10) : NaN;
    }

    function objectItems(name) {
        return [
            { action: 'objProperties', label: text('objProperties'), run: function () {
                V.callScenery('sShowObjProperties', [name, true]);
            } },
            { action: 'objCopy', label: text('objCopy'), run: function () {
                copiedObject = name;
            } },
            { action: 'objDelete', label: text('objDelete'), run: function () {
                V.callScenery('sDel3DObjFromScenery', [name]);
            } }
        ];
    }

    function setMarkerDraggable(marker, on) {
        if (marker && marker.dragging) {
            if (on) {
                marker.dragging.enable();
            } else {
                marker.dragging.disable();
            }
        }
    }

    function drawObject(object) {
        if (!view || !object.position || object.layer) {
            return;
        }
        var name = object.name;
        var marker = L.marker(object.position, {
            icon: icon('vantor-object' + (object.selected ? ' vantor-selected' : '')),
            draggable: objectsDraggable,
            keyboard: false
        });
        marker.bindTooltip(V.escapeHtml(name), { direction: 'top' });
        marker.on('click', function () {
            V.callScenery('sShowObjProperties', [name, true]);
        });
        marker.on('dragend', function () {
            var q = latLngOf(marker);
            object.position = q;
            V.callScenery('sMovePoly', [name, q[0], q[1]]);
        });
        marker.on('contextmenu', function (e) {
            openMenu(e.containerPoint, objectItems(name));
        });
        object.layer = marker.addTo(view);
        setMarkerDraggable(marker, objectsDraggable);
    }

    global.addOBJMarker = guard('addOBJMarker', function (latLng, name, kind) {
        var id = objectId(name);
        name = asText(name);
        if (isNaN(id)) {
            V.report('addOBJMarker: no object id in ' + name);
            return;
        }
        if (objects[id]) {
            remove(objects[id].layer);
        }
        objects[id] = { name: name, position: V.position(latLng), kind: kind, selected: false, layer: null };
        drawObject(objects[id]);
    });

    global.moveOBJMarker = guard('moveOBJMarker', function (id, lat, lng) {
        var object = objects[V.toNumber(id)];
        var p = V.position([V.toNumber(lat), V.toNumber(lng)]);
        if (!object || !p) {
            V.report('moveOBJMarker: no object ' + id + ' or no position');
            return;
        }
        object.position = p;
        if (object.layer) {
            object.layer.setLatLng(p);
        } else {
            drawObject(object);
        }
    });

    global.delOBJMarker = guard('delOBJMarker', function (id) {
        var key = V.toNumber(id);
        if (objects[key]) {
            remove(objects[key].layer);
            delete objects[key];
        }
    });

    global.clearAllOBJMarker = guard('clearAllOBJMarker', function () {
        for (var id in objects) {
            if (hasOwn.call(objects, id)) {
                remove(objects[id].layer);
            }
        }
        objects = {};
        copiedObject = '';
    });

    global.set3DDraggable = guard('set3DDraggable', function (on) {
        objectsDraggable = V.toFlag(on, objectsDraggable);
        for (var id in objects) {
            if (hasOwn.call(objects, id)) {
                setMarkerDraggable(objects[id].layer, objectsDraggable);
            }
        }
    });

    // One footprint. Deleted ones stay in list3DPoly as dead placeholders, so that the indexes of
    // the others keep naming their objects.
    function Footprint(path, modelType) {
        this.modelType = modelType;
        this.selected = false;
        this.dead = false;
        this.path = V.positions(path);
        this.layer = null;
        this.draw();
    }

    Footprint.prototype.setPath = guard('setPath', function (path) {
        if (this.dead) {
            return;
        }
        this.path = V.positions(path);
        this.draw();
    });

    Footprint.prototype.getPath = function () {
        var result = [];
        for (var i = 0; i < this.path.length; ++i) {
            result.push(new global.google.maps.LatLng(this.path[i][0], this.path[i][1]));
        }
        return result;
    };

    Footprint.prototype.draw = function () {
        remove(this.layer);
        this.layer = null;
        if (!view || this.dead || !polygonsShown || this.path.length < 2) {
            return;
        }
        var colour = this.selected ? SELECTED_COLOUR : typeColour(this.modelType);
        this.layer = L.polygon(this.path, { color: colour, weight: this.selected ? 3 : 2, fillColor: colour,
                                            fillOpacity: 0.3, interactive: false }).addTo(view);
    };

    Footprint.prototype.kill = function () {
        this.dead = true;
        this.path = [];
        this.draw();
    };

    // The program assigns list3DPoly[id] entries' paths directly; a script of its own never
    // replaces the array, but a fresh one is made if something did.
    function footprints() {
        if (!V.isArray(global.list3DPoly)) {
            global.list3DPoly = [];
        }
        return global.list3DPoly;
    }

    global.list3DPoly = [];
    global.path = [];

    global.add3DPolyMarker = guard('add3DPolyMarker', function (path, modelType) {
        // Always filed, even with an odd path, so that the next footprint keeps its index.
        footprints().push(new Footprint(path, V.toNumber(modelType)));
    });

    global.delPath = guard('delPath', function (id) {
        var footprint = footprints()[V.toNumber(id)];
        if (footprint instanceof Footprint) {
            footprint.kill();
        }
    });

    global.clearAll3DPolyMarker = guard('clearAll3DPolyMarker', function () {
        var list = footprints();
        for (var i = 0; i < list.length; ++i) {
            if (list[i] instanceof Footprint) {
                list[i].kill();
            }
        }
        global.list3DPoly = [];
    });

    global.show3DPoly = guard('show3DPoly', function (on) {
        polygonsShown = V.toFlag(on, true);
        var list = footprints();
        for (var i = 0; i < list.length; ++i) {
            if (list[i] instanceof Footprint) {
                list[i].draw();
            }
        }
    });

    // n is the object's model type, or 255 for the selected object.
    global.setSelected = guard('setSelected', function (id, n) {
        var key = V.toNumber(id);
        var state = V.toNumber(n);
        if (isNaN(key) || isNaN(state)) {
            V.report('setSelected: odd arguments');
            return;
        }
        var selected = state === 255;
        var footprint = footprints()[key];
        if (footprint instanceof Footprint) {
            footprint.selected = selected;
            if (!selected) {
                footprint.modelType = state;
            }
            footprint.draw();
        }
        var object = objects[key];
        if (object) {
            object.selected = selected;
            if (object.layer) {
                object.layer.setIcon(icon('vantor-object' + (selected ? ' vantor-selected' : '')));
            }
        }
    });

    global.OBJMgr = {
        fitMapToMarkers: guard('OBJMgr.fitMapToMarkers', function () {
            var points = [];
            for (var id in objects) {
                if (hasOwn.call(objects, id) && objects[id].position) {
                    points.push(objects[id].position);
                }
            }
            if (!points.length) {
                return;
            }
            if (view) {
                view.fitBounds(points, { animate: false, padding: [40, 40], maxZoom: 18 });
                return;
            }
            var lat = 0, lng = 0;
            for (var i = 0; i < points.length; ++i) {
                lat += points[i][0];
                lng += points[i][1];
            }
            global.map.setCenter(new global.google.maps.LatLng(lat / points.length, lng / points.length));
        })
    };

    // ---- The map itself: mouse position and context menu ----

    var sceneMoveStart = null;
    var sceneMoveMark = null;

    function setSceneMoveStart(p) {
        remove(sceneMoveMark);
        sceneMoveMark = null;
        sceneMoveStart = p;
        if (p && view) {
            sceneMoveMark = L.circleMarker(p, { radius: 7, color: SELECTED_COLOUR, weight: 2, fill: false,
                                                dashArray: '3 3', interactive: false }).addTo(view);
        }
    }

    function mapItems(p) {
        var items = [];
        if (lastApt.ident) {
            items = lastAptItems();
        }
        items.push({ action: 'newApt', label: text('newApt'), run: function () {
            V.callScenery('sMapNewApt', [p[0], p[1]]);
        } });
        items.push({ action: 'add3D', label: text('add3D'), run: function () {
            V.callScenery('sAdd3DObjToScenery', [p[0], p[1]]);
        } });
        if (copiedObject) {
            var name = copiedObject;
            items.push({ action: 'paste3D', label: text('paste3D').replace('%1', name), run: function () {
                V.callScenery('sDup3DObjet', [name, p[0], p[1]]);
            } });
        }
        items.push({ action: 'edit3D', label: text(objectsDraggable ? 'endEdit3D' : 'edit3D'),
                     run: function () { V.callScenery('sMapEditScene', []); } });
        if (sceneMoveStart) {
            var start = sceneMoveStart;
            items.push({ action: 'moveSceneTo', label: text('moveSceneTo'), run: function () {
                setSceneMoveStart(null);
                V.callScenery('sMapMoveScene', [start[0], start[1], p[0], p[1]]);
            } });
            items.push({ action: 'moveSceneCancel', label: text('moveSceneCancel'), run: function () {
                setSceneMoveStart(null);
            } });
        } else {
            items.push({ action: 'moveSceneFrom', label: text('moveSceneFrom'), run: function () {
                setSceneMoveStart(p);
            } });
        }
        return items;
    }

    if (view) {
        view.on('mousemove', function (e) {
            V.callScenery('sMapMoveMouse', [e.latlng.lat, V.wrapLon(e.latlng.lng)]);
        });
        view.on('contextmenu', function (e) {
            openMenu(e.containerPoint, mapItems([e.latlng.lat, V.wrapLon(e.latlng.lng)]));
        });
        view.on('click movestart zoomstart', closeMenu);
        L.DomEvent.on(document, 'keydown', function (e) {
            if (e.keyCode === 27) {
                closeMenu();
            }
        });
        L.control.scale({ imperial: false }).addTo(view);
    }

    // What the page holds, for tests and for the web inspector; the markers for simulating drags.
    global.Page3D = {
        state: function () {
            var count = function (set) {
                var n = 0;
                for (var key in set) {
                    if (hasOwn.call(set, key)) {
                        ++n;
                    }
                }
                return n;
            };
            var list = footprints();
            var live = 0, layers = 0;
            for (var i = 0; i < list.length; ++i) {
                if (list[i] instanceof Footprint && !list[i].dead) {
                    ++live;
                }
            }
            if (view) {
                // Only what the program's calls drew: not the tooltips or the canvas.
                view.eachLayer(function (layer) {
                    if (!(layer instanceof L.Renderer || layer instanceof L.Tooltip)) {
                        ++layers;
                    }
                });
            }
            return {
                airports: count(airports), lastApt: lastApt.ident, lastAptDraggable: lastApt.draggable,
                runwayEnds: runwayEnds.length, runways: runways.length, ils: ilsMarkers.length,
                objects: count(objects), footprints: list.length, liveFootprints: live,
                footprintsShown: polygonsShown, objectsDraggable: objectsDraggable,
                copiedObject: copiedObject, sceneMoveStart: sceneMoveStart, layers: layers,
                menu: menu ? menu.childNodes.length : 0
            };
        },
        airportMarker: function (ident) { return airports[ident] ? airports[ident].layer : null; },
        runwayEndMarker: function (id) {
            for (var i = 0; i < runwayEnds.length; ++i) {
                if (runwayEnds[i].id === id) {
                    return runwayEnds[i].layer;
                }
            }
            return null;
        },
        objectMarker: function (id) { return objects[id] ? objects[id].layer : null; },
        object: function (id) { return objects[id] || null; },
        closeMenu: closeMenu
    };
}(this));
