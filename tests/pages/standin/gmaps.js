// Recording stand-in for the Google Maps JavaScript API, served at the page's map script address.
// It implements the few objects the track page uses, checks their arguments strictly (a wrong call
// throws, so the test sees it as a page error), keeps the live overlays in window.__maps for the
// test to read, and draws them plainly into the map div so a screenshot shows the track.
(function () {
  "use strict";
  const state = {
    map: null,
    markers: new Set(),   // markers now on the map
    polylines: new Set(), // lines now on the map
    created: { markers: 0, polylines: 0 },
    info: { open: false, content: "" },
    calls: [],            // setCenter / fitBounds / panTo, in order
  };
  window.__maps = state;

  function fail(what) {
    throw new TypeError("maps stand-in: " + what);
  }
  function isFiniteNumber(v) {
    return typeof v === "number" && Number.isFinite(v);
  }

  class LatLng {
    constructor(lat, lng) {
      if (!isFiniteNumber(lat) || !isFiniteNumber(lng)) fail("LatLng needs two finite numbers, got " + lat + ", " + lng);
      this._lat = lat;
      this._lng = lng;
    }
    lat() { return this._lat; }
    lng() { return this._lng; }
    toString() { return "(" + this._lat + ", " + this._lng + ")"; }
  }

  class LatLngBounds {
    constructor(sw, ne) {
      if (!(sw instanceof LatLng) || !(ne instanceof LatLng)) fail("LatLngBounds needs two LatLng");
      if (sw.lat() > ne.lat()) fail("LatLngBounds south above north");
      this.sw = sw;
      this.ne = ne;
    }
    getSouthWest() { return this.sw; }
    getNorthEast() { return this.ne; }
    contains(p) {
      if (!(p instanceof LatLng)) fail("contains needs a LatLng");
      return p.lat() >= this.sw.lat() && p.lat() <= this.ne.lat() && p.lng() >= this.sw.lng() && p.lng() <= this.ne.lng();
    }
  }

  class Size {
    constructor(w, h) {
      if (!isFiniteNumber(w) || !isFiniteNumber(h)) fail("Size needs numbers");
      this.width = w;
      this.height = h;
    }
  }
  class Point {
    constructor(x, y) {
      if (!isFiniteNumber(x) || !isFiniteNumber(y)) fail("Point needs numbers");
      this.x = x;
      this.y = y;
    }
  }

  const listeners = new WeakMap();
  const event = {
    addListener(target, name, fn) {
      if (typeof name !== "string" || typeof fn !== "function") fail("addListener(target, name, fn)");
      if (!listeners.has(target)) listeners.set(target, {});
      listeners.get(target)[name] = fn;
      return { remove() { delete listeners.get(target)[name]; } };
    },
    trigger(target, name) {
      const all = listeners.get(target);
      if (all && all[name]) all[name]();
    },
  };

  let renderQueued = false;
  function queueRender() {
    if (renderQueued) return;
    renderQueued = true;
    setTimeout(() => {
      renderQueued = false;
      render();
    }, 0);
  }

  class Map {
    constructor(div, options) {
      if (!(div instanceof HTMLElement)) fail("Map needs a div");
      if (!options || !isFiniteNumber(options.zoom) || !(options.center instanceof LatLng)) fail("Map options");
      this.div = div;
      this.options = options;
      this.center = options.center;
      this.bounds = null;
      this.controls = {};
      for (const v of Object.values(ControlPosition)) this.controls[v] = [];
      state.map = this;
      queueRender();
    }
    setCenter(p) {
      if (!(p instanceof LatLng)) fail("setCenter needs a LatLng");
      this.center = p;
      state.calls.push(["setCenter", p.lat(), p.lng()]);
      queueRender();
    }
    getCenter() { return this.center; }
    fitBounds(b) {
      if (!(b instanceof LatLngBounds)) fail("fitBounds needs LatLngBounds");
      this.bounds = b;
      state.calls.push(["fitBounds", b.sw.lat(), b.sw.lng(), b.ne.lat(), b.ne.lng()]);
      queueRender();
    }
    getBounds() { return this.bounds; }
    panTo(p) {
      if (!(p instanceof LatLng)) fail("panTo needs a LatLng");
      this.center = p;
      state.calls.push(["panTo", p.lat(), p.lng()]);
      queueRender();
    }
  }

  function checkIcon(icon) {
    if (icon == null) return;
    if (typeof icon !== "object" || typeof icon.url !== "string") fail("icon needs a url");
    if (!(icon.scaledSize instanceof Size) || !(icon.anchor instanceof Point) || !(icon.origin instanceof Point))
      fail("icon needs scaledSize, origin and anchor");
  }

  class Marker {
    constructor(options) {
      if (!options || !(options.position instanceof LatLng)) fail("Marker needs a position");
      checkIcon(options.icon);
      this.position = options.position;
      this.icon = options.icon || null;
      this.map = null;
      state.created.markers++;
      if (options.map) this.setMap(options.map);
    }
    setMap(m) {
      if (m !== null && !(m instanceof Map)) fail("setMap needs a Map or null");
      this.map = m;
      if (m) state.markers.add(this);
      else state.markers.delete(this);
      queueRender();
    }
    getPosition() { return this.position; }
    setPosition(p) {
      if (!(p instanceof LatLng)) fail("setPosition needs a LatLng");
      this.position = p;
      queueRender();
    }
  }

  class Polyline {
    constructor(options) {
      if (!options || !Array.isArray(options.path)) fail("Polyline needs a path");
      for (const p of options.path) if (!(p instanceof LatLng)) fail("Polyline path holds a non-LatLng");
      if (!/^#[0-9a-fA-F]{6}$/.test(options.strokeColor)) fail("strokeColor " + options.strokeColor);
      if (!isFiniteNumber(options.strokeWeight) || !isFiniteNumber(options.strokeOpacity)) fail("stroke numbers");
      this.options = options;
      this.map = null;
      state.created.polylines++;
      if (options.map) this.setMap(options.map);
    }
    setMap(m) {
      if (m !== null && !(m instanceof Map)) fail("setMap needs a Map or null");
      this.map = m;
      if (m) state.polylines.add(this);
      else state.polylines.delete(this);
      queueRender();
    }
  }

  class InfoWindow {
    setContent(html) { state.info.content = String(html); }
    open(map, marker) {
      if (!(map instanceof Map) || !(marker instanceof Marker)) fail("InfoWindow.open(map, marker)");
      state.info.open = true;
      state.info.marker = marker;
    }
    close() {
      state.info.open = false;
      state.info.marker = null;
    }
  }

  const MapTypeId = { ROADMAP: "roadmap", SATELLITE: "satellite", HYBRID: "hybrid", TERRAIN: "terrain" };
  const ControlPosition = { TOP_LEFT: 1, TOP_RIGHT: 3, RIGHT_TOP: 7, BOTTOM_LEFT: 10, BOTTOM_RIGHT: 12 };

  // A plain drawing: the fitted bounds (or the centre) fill the map div.
  function render() {
    const map = state.map;
    if (!map) return;
    const w = map.div.clientWidth || 600, h = map.div.clientHeight || 400;
    let s, n, west, east;
    if (map.bounds) {
      s = map.bounds.sw.lat(); n = map.bounds.ne.lat(); west = map.bounds.sw.lng(); east = map.bounds.ne.lng();
    } else {
      const c = map.center;
      s = c.lat() - 0.05; n = c.lat() + 0.05; west = c.lng() - 0.05; east = c.lng() + 0.05;
    }
    const pad = 0.08;
    const dy = (n - s) || 0.01, dx = (east - west) || 0.01;
    const x = (lng) => (pad + (1 - 2 * pad) * (lng - west) / dx) * w;
    const y = (lat) => (pad + (1 - 2 * pad) * (n - lat) / dy) * h;
    let svg = '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h + '" style="position:absolute;left:0;top:0">';
    svg += '<rect width="100%" height="100%" fill="#e8efe3"/>';
    for (let gx = 1; gx < 8; gx++) svg += '<line x1="' + gx * w / 8 + '" y1="0" x2="' + gx * w / 8 + '" y2="' + h + '" stroke="#d5dccf"/>';
    for (let gy = 1; gy < 6; gy++) svg += '<line x1="0" y1="' + gy * h / 6 + '" x2="' + w + '" y2="' + gy * h / 6 + '" stroke="#d5dccf"/>';
    for (const line of state.polylines) {
      const pts = line.options.path.map((p) => x(p.lng()).toFixed(1) + "," + y(p.lat()).toFixed(1)).join(" ");
      svg += '<polyline points="' + pts + '" fill="none" stroke="' + line.options.strokeColor + '" stroke-width="' +
        line.options.strokeWeight + '" stroke-opacity="' + line.options.strokeOpacity + '" stroke-linejoin="round"/>';
    }
    // A marker with no icon of its own is drawn as the service's default pin would stand.
    for (const m of state.markers) {
      if (m.icon) continue;
      const px = x(m.position.lng()), py = y(m.position.lat());
      svg += '<path d="M' + px.toFixed(1) + ',' + py.toFixed(1) + ' l-7,-14 a8,8 0 1,1 14,0 z" fill="#d93025" stroke="#7a1a14" stroke-width="1.5"/>';
    }
    svg += "</svg>";
    let html = svg;
    for (const m of state.markers) {
      if (!m.icon) continue;
      const size = m.icon.scaledSize, anchor = m.icon.anchor;
      html += '<img src="' + m.icon.url + '" width="' + size.width + '" height="' + size.height +
        '" style="position:absolute;left:' + (x(m.position.lng()) - anchor.x) + 'px;top:' + (y(m.position.lat()) - anchor.y) + 'px">';
    }
    const legend = document.createElement("div");
    legend.style.cssText = "position:absolute;left:0;bottom:0";
    for (const c of map.controls[ControlPosition.BOTTOM_LEFT]) legend.appendChild(c);
    const topLeft = document.createElement("div");
    topLeft.style.cssText = "position:absolute;left:0;top:0";
    for (const c of map.controls[ControlPosition.TOP_LEFT]) topLeft.appendChild(c);
    const rightTop = document.createElement("div");
    rightTop.style.cssText = "position:absolute;right:0;top:0";
    for (const c of map.controls[ControlPosition.RIGHT_TOP]) rightTop.appendChild(c);
    map.div.innerHTML = html;
    map.div.style.overflow = "hidden";
    map.div.appendChild(legend);
    map.div.appendChild(topLeft);
    map.div.appendChild(rightTop);
  }

  window.google = { maps: { LatLng, LatLngBounds, Size, Point, Map, Marker, Polyline, InfoWindow, MapTypeId, ControlPosition, event } };
})();
