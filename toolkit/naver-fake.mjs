// A small stand-in for the Naver Maps v3 script. It is served in place of the
// provider's address, offers only the calls the page makes, and records each
// one in window.__naver.calls. Its projection is linear and exact:
// x = lng * scale, y = -lat * scale, with a power-of-two scale, so a click
// placed 21 or 22 pixels from a point is exactly that far.
import { ADDRESS } from './launcher.mjs';

export const SCRIPT = 'https://oapi.map.naver.com/openapi/v3/maps.js*';
export const SCALE = 1024;

function fakeMaps(scale) {
  const calls = [];
  const listeners = [];
  const at = (p) => [p.lat(), p.lng()];
  let nextId = 1;

  class LatLng {
    constructor(lat, lng) { this.y = lat; this.x = lng; }
    lat() { return this.y; }
    lng() { return this.x; }
  }
  class Overlay {
    constructor(kind, opts) {
      this.kind = kind;
      this.id = nextId++;
      this.map = opts.map ?? null;
      this.opts = opts;
    }
    setMap(map) {
      calls.push([`${this.kind}.setMap`, this.id, map ? 'map' : null]);
      this.map = map;
    }
  }
  const overlays = [];
  class Polyline extends Overlay {
    constructor(opts) {
      super('Polyline', opts);
      calls.push(['Polyline', { id: this.id, path: opts.path.map(at), strokeColor: opts.strokeColor,
        strokeWeight: opts.strokeWeight, onMap: !!opts.map, ...(opts.clickable ? { clickable: true } : {}) }]);
      overlays.push(this);
    }
    // The provider's path is a live array: a point pushed onto it extends the line on the map.
    getPath() {
      const line = this;
      return {
        push(p) {
          calls.push(['Polyline.push', line.id, at(p)]);
          line.opts.path.push(p);
        },
      };
    }
  }
  class Marker extends Overlay {
    constructor(opts) {
      super('Marker', opts);
      calls.push(['Marker', { id: this.id, position: at(opts.position), onMap: !!opts.map }]);
      overlays.push(this);
    }
  }
  class LatLngBounds {
    constructor() { this.points = []; }
    extend(p) { this.points.push(at(p)); return this; }
  }
  // Each map is kept by its element's id; `map` is the first one made (the day's).
  class Map {
    constructor(element, opts) {
      calls.push(['Map', { id: element.id, center: at(opts.center), zoom: opts.zoom }]);
      this.elementId = element.id;
      window.__naver.maps[element.id] = this;
      window.__naver.map ||= this;
    }
    getProjection() {
      return { fromCoordToOffset: (p) => ({ x: p.lng() * scale, y: -p.lat() * scale }) };
    }
    setMapTypeId(type) { calls.push(['setMapTypeId', type]); }
    fitBounds(bounds, margin, zoom) { calls.push(['fitBounds', bounds.points, margin, zoom]); }
    setCenter(p) { calls.push(['setCenter', at(p)]); }
    setZoom(zoom) { calls.push(['setZoom', zoom]); }
    panTo(p) { calls.push(['panTo', at(p)]); }
  }
  const Event = {
    addListener(target, name, handler) {
      const kind = target instanceof Map ? 'map' : target.kind;
      calls.push(['addListener', kind, name]);
      const entry = { target, name, handler };
      listeners.push(entry);
      return entry;
    },
    trigger(target, name, ...args) {
      calls.push(['trigger', target instanceof Map ? 'map' : target.kind, name]);
      for (const l of listeners) if (l.target === target && l.name === name) l.handler(...args);
    },
  };

  window.__naver = {
    calls,
    map: null,
    maps: {},
    // What is on the maps now (on the map in that element, with `elementId`): the paths of
    // live polylines and the live marker's position.
    live(elementId) {
      const on = overlays.filter((o) => o.map && (!elementId || o.map.elementId === elementId));
      return {
        paths: on.filter((o) => o.kind === 'Polyline').map((o) => ({
          path: o.opts.path.map(at), strokeColor: o.opts.strokeColor, strokeWeight: o.opts.strokeWeight })),
        markers: on.filter((o) => o.kind === 'Marker').map((o) => at(o.opts.position)),
      };
    },
    // A user's click on the map at a pixel of the fake projection.
    clickMap(x, y) {
      const coord = new LatLng(-y / scale, x / scale);
      for (const l of listeners) if (l.target === window.__naver.map && l.name === 'click') l.handler({ coord });
    },
    // A user's click on the n-th live polyline on the map in that element, at a position.
    clickLine(elementId, n, lat, lng) {
      const line = overlays.filter((o) => o.kind === 'Polyline' && o.map?.elementId === elementId)[n];
      if (!line) throw new Error(`no polyline ${n} on ${elementId}`);
      for (const l of listeners) if (l.target === line && l.name === 'click') l.handler({ coord: new LatLng(lat, lng), overlay: line });
    },
    clickMarker() {
      const marker = overlays.filter((o) => o.kind === 'Marker' && o.map).pop();
      if (!marker) throw new Error('no marker on the map');
      for (const l of listeners) if (l.target === marker && l.name === 'click') l.handler({ coord: marker.opts.position });
    },
  };
  window.naver = {
    maps: {
      Map, LatLng, LatLngBounds, Polyline, Marker, Event,
      MapTypeId: { NORMAL: 'normal', SATELLITE: 'satellite', TERRAIN: 'terrain', HYBRID: 'hybrid' },
    },
  };
}

// Serves the fake at the provider's address. answer: 'serve' (default) or
// 'unreachable'. hold: a promise the script waits for before it is answered.
// Every request leaving localhost is kept in `requests`.
export async function naverFake(page, { answer = 'serve', hold } = {}) {
  const requests = [];
  page.on('request', (r) => {
    const url = r.url();
    if (/^https?:/.test(url) && !url.startsWith(ADDRESS)) requests.push(url);
  });
  await page.route(SCRIPT, async (route) => {
    if (hold) await hold;
    if (answer === 'unreachable') return route.abort('connectionrefused');
    return route.fulfill({
      status: 200,
      contentType: 'text/javascript; charset=utf-8',
      body: `(${fakeMaps})(${SCALE});`,
    });
  });
  const inPage = (fn, arg) => page.evaluate(fn, arg);
  return {
    requests,
    calls: (name) => inPage((n) => window.__naver.calls.filter((c) => !n || c[0] === n), name),
    live: (elementId) => inPage((id) => window.__naver.live(id), elementId),
    loaded: () => inPage(() => !!window.__naver?.map),
    clickMap: (x, y) => inPage(([cx, cy]) => window.__naver.clickMap(cx, cy), [x, y]),
    clickMarker: () => inPage(() => window.__naver.clickMarker()),
    clickLine: (elementId, n, lat, lng) => inPage((a) => window.__naver.clickLine(...a), [elementId, n, lat, lng]),
    // The provider's answer to a key it does not accept.
    refuse: () => inPage(() => window.navermap_authFailure()),
  };
}

// The fake projection's pixel of a point.
export function pixel({ lat, lon }) {
  return { x: lon * SCALE, y: -lat * SCALE };
}
