// Recording stand-in for the Virtual Earth map control, served at the page's map script address.
// The objects the track page uses, with strict argument checks; live shapes and lines are kept
// in window.__ve for the test to read.
(function () {
  "use strict";
  const state = { map: null, shapes: new Set(), polylines: [], calls: [] };
  window.__ve = state;

  function fail(what) {
    throw new TypeError("VE stand-in: " + what);
  }
  function isFiniteNumber(v) {
    return typeof v === "number" && Number.isFinite(v);
  }

  class VELatLong {
    constructor(lat, lng) {
      if (!isFiniteNumber(lat) || !isFiniteNumber(lng)) fail("VELatLong needs two finite numbers, got " + lat + ", " + lng);
      this.Latitude = lat;
      this.Longitude = lng;
    }
  }
  class VEColor {
    constructor(r, g, b, a) {
      for (const v of [r, g, b]) if (!Number.isInteger(v) || v < 0 || v > 255) fail("VEColor channel " + v);
      if (!isFiniteNumber(a)) fail("VEColor alpha");
      this.R = r; this.G = g; this.B = b; this.A = a;
    }
  }
  const VEShapeType = { Pushpin: "Pushpin", Polyline: "Polyline", Polygon: "Polygon" };
  const VEMapStyle = { Road: "r", Aerial: "a", Hybrid: "h" };

  class VEShape {
    constructor(type, point) {
      if (type !== VEShapeType.Pushpin) fail("only pushpins are expected");
      if (!(point instanceof VELatLong)) fail("VEShape needs a VELatLong");
      this.type = type;
      this.point = point;
      this.icon = "";
      this.title = "";
      this.description = "";
    }
    SetCustomIcon(html) { this.icon = String(html); }
    SetTitle(t) { this.title = String(t); }
    SetDescription(d) { this.description = String(d); }
    GetPoints() { return [this.point]; }
  }

  class VEPolyline {
    constructor(id, points, color, width) {
      if (typeof id !== "string") fail("VEPolyline id must be text, got " + typeof id);
      if (!Array.isArray(points)) fail("VEPolyline points");
      for (const p of points) if (!(p instanceof VELatLong)) fail("VEPolyline point");
      if (!(color instanceof VEColor)) fail("VEPolyline color");
      if (!isFiniteNumber(width)) fail("VEPolyline width");
      this.id = id; this.points = points; this.color = color; this.width = width;
    }
  }

  class VEMap {
    constructor(id) {
      if (!document.getElementById(id)) fail("VEMap needs the id of an element");
      this.div = document.getElementById(id);
      this.loaded = false;
      state.map = this;
    }
    LoadMap(centre, zoom, style, fixed) {
      if (!(centre instanceof VELatLong) || !isFiniteNumber(zoom) || style !== VEMapStyle.Road || typeof fixed !== "boolean")
        fail("LoadMap(centre, zoom, style, fixed)");
      this.loaded = true;
      this.centre = centre;
      this.zoom = zoom;
    }
    mustBeLoaded() { if (!this.loaded) fail("map used before LoadMap"); }
    SetMapView(points) {
      this.mustBeLoaded();
      if (!Array.isArray(points) || points.length === 0) fail("SetMapView needs points");
      for (const p of points) if (!(p instanceof VELatLong)) fail("SetMapView point");
      state.calls.push(["SetMapView", points.length]);
    }
    SetCenter(p) {
      this.mustBeLoaded();
      if (!(p instanceof VELatLong)) fail("SetCenter");
      state.calls.push(["SetCenter", p.Latitude, p.Longitude]);
    }
    PanToLatLong(p) {
      this.mustBeLoaded();
      if (!(p instanceof VELatLong)) fail("PanToLatLong");
      state.calls.push(["PanToLatLong", p.Latitude, p.Longitude]);
    }
    AddShape(s) {
      this.mustBeLoaded();
      if (!(s instanceof VEShape)) fail("AddShape");
      state.shapes.add(s);
    }
    DeleteShape(s) {
      if (!state.shapes.has(s)) fail("DeleteShape of a shape not on the map");
      state.shapes.delete(s);
    }
    DeleteAllShapes() { state.shapes.clear(); }
    AddPolyline(p) {
      this.mustBeLoaded();
      if (!(p instanceof VEPolyline)) fail("AddPolyline");
      state.polylines.push(p);
    }
    DeleteAllPolylines() { state.polylines = []; }
  }

  Object.assign(window, { VEMap, VELatLong, VEColor, VEShape, VEShapeType, VEMapStyle, VEPolyline });
})();
