/* ---- the map service ---- */

const mapView = {
  keyId: '',         // the provider's key ID chosen at start; none means no map
  type: 'NORMAL',    // map type, one of the provider's MapTypeId names
  map: null,         // the provider's map object, once made
  lines: [],         // route polylines on the map
  linesDrawn: null,  // the points and count those polylines were made for, so a selection keeps them
  tail: null,        // where the day's last run starts and its polyline (none while it has one point)
  marker: null,      // marker of the selected point
  failed: false,     // the provider refused the key or could not be reached; final
  fittedTo: '',      // date and point count the view was last fitted to
};

const MAP_SCRIPT = 'https://oapi.map.naver.com/openapi/v3/maps.js?ncpKeyId=';
const KEY_ID_ITEM = 'wayloom-map-key';      // local storage item holding the map key ID
const NOTE_OFFLINE = '경로 모식도 · 네이버 지도는 지도 연결에서 설정할 수 있습니다.';
const NOTE_FAILED = '네이버 지도 연결 실패 · Key ID와 등록 주소를 확인해 주세요.';

function mapLoaded() {
  return Boolean(window.naver && window.naver.maps);
}

// The shown day and its selected point, on the map when the provider is there, else on the
// schematic; nothing while the route pane is hidden.
function draw() {
  if (el('map-pane').hidden || el('layout').hidden) return;
  el('map-note').textContent = mapView.failed ? NOTE_FAILED : mapLoaded() ? '' : NOTE_OFFLINE;
  if (!mapLoaded() || mapView.failed) drawOffline();
  else drawOnMap();
}

function position(point) {
  return new naver.maps.LatLng(point.lat, point.lon);
}

// The key ID from the phone's options, or from this browser's local storage.
function chooseKeyId() {
  mapView.keyId = String((host.app ? host.options.key : localStorage.getItem(KEY_ID_ITEM)) || '');
}

function loadMapScript() {
  window.navermap_authFailure = mapFailure;
  if (!mapView.keyId) return;
  const script = document.createElement('script');
  script.src = MAP_SCRIPT + encodeURIComponent(mapView.keyId);
  script.onload = draw;
  script.onerror = () => window.navermap_authFailure();
  document.head.append(script);
}

// A refused key and an unreachable script end alike: the schematic for the page's life.
function mapFailure() {
  mapView.failed = true;
  mapView.map = null;
  el('map').replaceChildren();
  draw();
}

function drawOnMap() {
  const maps = naver.maps;
  if (!mapView.map) {
    const area = el('map');
    area.replaceChildren();
    area.style.display = 'block';
    mapView.map = new maps.Map(area, { center: new maps.LatLng(36.29, 128.28), zoom: 12 });
    maps.Event.addListener(mapView.map, 'click', pickPoint);
    mapView.fittedTo = '';
    mapView.linesDrawn = null;
  }
  const { map } = mapView;
  const { points, selected } = shown;
  map.setMapTypeId(maps.MapTypeId[mapView.type]);
  drawLines();
  if (mapView.marker) mapView.marker.setMap(null);
  mapView.marker = null;
  const point = points[selected];
  if (point) {
    mapView.marker = new maps.Marker({ map, position: position(point) });
    maps.Event.addListener(mapView.marker, 'click', () => showPoint(shown.selected, false));
  }
  const fit = shown.date + ':' + points.length;
  if (fit !== mapView.fittedTo) {
    mapView.fittedTo = fit;
    fitView();
  }
}

// The route changes only with the day: a selection leaves its polylines as they are, and points
// a poll adds at the end extend the last line (or start new ones after a pause).
function drawLines() {
  const { points } = shown;
  const drawn = mapView.linesDrawn;
  if (showsDay(drawn)) return;
  if (drawn && grewFrom(drawn)) {
    for (let i = drawn.count; i < points.length; i++) extendTail(i);
  } else {
    for (const line of mapView.lines) line.setMap(null);
    const runs = segments(points);
    mapView.lines = runs.filter((run) => run.length >= 2).map(routeLine);
    const last = runs[runs.length - 1];
    mapView.tail = last && { start: points.length - last.length, line: last.length >= 2 ? mapView.lines.at(-1) : null };
  }
  mapView.linesDrawn = { points, count: points.length };
}

// Adds point i, after the points drawn, to the day's last run, or begins a new run with it; a
// run's polyline is made when it has two points.
function extendTail(i) {
  const { points } = shown;
  if (opensSegment(points, i)) {
    mapView.tail = { start: i, line: null };
  } else if (mapView.tail.line) {
    mapView.tail.line.getPath().push(position(points[i]));
  } else {
    mapView.tail.line = routeLine(points.slice(mapView.tail.start, i + 1));
    mapView.lines.push(mapView.tail.line);
  }
}

function routeLine(run) {
  return new naver.maps.Polyline({ map: mapView.map, path: run.map(position), strokeColor: '#10a06c', strokeWeight: 5 });
}

function fitView() {
  const { map } = mapView;
  const { points } = shown;
  if (points.length === 1) {
    map.setCenter(position(points[0]));
    map.setZoom(16);
  } else if (points.length > 1) {
    const bounds = new naver.maps.LatLngBounds();
    for (const point of points) bounds.extend(position(point));
    map.fitBounds(bounds, { top: 32, right: 32, bottom: 32, left: 32 }, 17);
  }
}

function panMapTo(point) {
  if (mapView.map) mapView.map.panTo(position(point));
}

// The map's box was hidden and is shown again: the provider measures it anew.
function resizeMap() {
  if (mapView.map) naver.maps.Event.trigger(mapView.map, 'resize');
}

// The nearest point within 22 pixels of the click; the earlier one wins a tie.
function pickPoint(event) {
  const projection = mapView.map.getProjection();
  const click = projection.fromCoordToOffset(event.coord);
  let best = -1;
  let bestDistance = 22;
  shown.points.forEach((point, i) => {
    const offset = projection.fromCoordToOffset(position(point));
    const distance = Math.hypot(offset.x - click.x, offset.y - click.y);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  if (best >= 0) showPoint(best, false);
}

function chooseMapType(event) {
  const button = event.target.closest('button[data-type]');
  if (!button) return;
  mapView.type = button.dataset.type;
  for (const other of el('modes').querySelectorAll('button')) other.setAttribute('aria-pressed', other === button);
  draw();
}

function configureMap() {
  if (host.app) {
    host.app.configure();
    return;
  }
  const answer = prompt('네이버 지도 Key ID', mapView.keyId);
  if (answer === null) return;
  localStorage.setItem(KEY_ID_ITEM, answer.trim());
  location.reload();
}

// The route follows the selection (panned to it when it was chosen) and shows again with its
// tab; the map's box, hidden meanwhile, is measured anew first. It is drawn once at start.
function wireMap() {
  el('key-note').textContent = host.app
    ? '네이버 클라우드 Maps의 Web Dynamic Map과 Reverse Geocoding 설정이 필요합니다.'
    : 'Web Dynamic Map의 Key ID를 입력하면 네이버 배경지도를 사용할 수 있습니다.';
  chooseKeyId();
  loadMapScript();
  listen(POINT_SHOWN, ({ index, pan }) => {
    draw();
    if (pan && shown.points[index]) panMapTo(shown.points[index]);
  });
  listen(TAB_SHOWN, ({ name }) => {
    if (name === 'route') resizeMap();
    draw();
  });
  el('modes').addEventListener('click', chooseMapType);
  el('configure').addEventListener('click', configureMap);
  draw();
}
