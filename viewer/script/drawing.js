/* ---- drawing ---- */

// The route's schematic, drawn on a canvas where there is no map (the map service decides).
const drawing = {
  schematic: null,    // on screen: its canvas, the points it shows, their places, the selection painted
  stamps: new Map(),  // a dot's coverage by radius (stampsOf)
};
const DOT = [0x67, 0x9b, 0x80];           // #679b80, radius 3
const SELECTED_DOT = [0x16, 0x42, 0x32];  // #164232, radius 8

// A new day gets a new canvas, painted whole. A new selection on the same day repaints only
// the squares around the old and the new selected dot, and points added at the end of the day
// (a poll) only the box around them and the point before, as long as the route keeps its
// frame: in full drawing order, so the result is that of a whole painting, at a fraction of
// its cost on a day of many points.
function drawOffline() {
  const area = el('map');
  const { points, selected } = shown;
  area.style.display = 'grid';
  if (!points.length) {
    area.textContent = NO_RECORDS;
    drawing.schematic = null;
    return;
  }
  const was = drawing.schematic && drawing.schematic.canvas.parentNode === area ? drawing.schematic : null;
  if (showsDay(was)) {
    if (was.painted !== selected) paintSchematic(was, selectionSquares(was));
    return;
  }
  const places = schematicPlaces(points);
  if (was && grewFrom(was) && places.frame.every((value, i) => value === was.frame[i])) {
    const from = was.count - 1;
    Object.assign(was, { points, count: points.length, xy: places.xy });
    const squares = was.painted !== selected ? selectionSquares(was) : [];
    paintSchematic(was, [...squares, boxAround(was.xy, from, points.length, 22)]);
    return;
  }
  const canvas = document.createElement('canvas');
  canvas.width = 600;
  canvas.height = 390;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', 'GPS 기록을 연결한 경로 모식도');
  area.replaceChildren(canvas);
  drawing.schematic = { canvas, points, count: points.length, ...places, painted: selected };
  paintSchematic(drawing.schematic, null);
}

// Whether a drawing, by the points and count it was made for, still shows the day: a selection
// keeps the day, a new render or a poll makes a new array of points.
function showsDay(drawn) {
  return Boolean(drawn) && drawn.points === shown.points && drawn.count === shown.points.length;
}

// Whether the shown points are a drawing's day with points added at its end (a poll keeps the
// objects).
function grewFrom(drawn) {
  const { points } = shown;
  return points.length > drawn.count && points[0] === drawn.points[0]
    && points[drawn.count - 1] === drawn.points[drawn.count - 1];
}

// The squares around the dot painted as selected and the one to be.
function selectionSquares(was) {
  return [was.painted, shown.selected].filter((i) => shown.points[i]).map((i) => boxAround(was.xy, i, i + 1, 10));
}

// The box, on whole pixels, around the places of points from..to - 1 with a margin.
function boxAround(xy, from, to, margin) {
  let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
  for (let i = from; i < to; i++) {
    left = Math.min(left, xy[2 * i]); right = Math.max(right, xy[2 * i]);
    top = Math.min(top, xy[2 * i + 1]); bottom = Math.max(bottom, xy[2 * i + 1]);
  }
  return [Math.floor(left - margin), Math.floor(top - margin), Math.ceil(right + margin), Math.ceil(bottom + margin)];
}

// Paints the schematic: background, each run's line, then the dots in point order, the
// selected one larger. With `boxes`, only those boxes are painted again, else the whole canvas as
// one box. A box is painted on a canvas of its own with only what can reach it (line pieces
// within a miter's reach, 20 px for a 4 px line at the default limit of 10, and dots within their
// radius, each with a pixel of soft edge), then put in place. Nothing else can touch a box's
// pixels, and no clipping changes how edges are smoothed, so the box ends as a whole painting
// would leave it.
function paintSchematic(was, boxes) {
  const g = was.canvas.getContext('2d');
  was.scratch ||= Object.assign(document.createElement('canvas'), { width: 600, height: 390 })
    .getContext('2d', { willReadFrequently: true });
  for (const box of boxes || [[0, 0, 600, 390]]) {
    const [left, top] = [Math.max(0, box[0]), Math.max(0, box[1])];
    const [width, height] = [Math.min(600, box[2]) - left, Math.min(390, box[3]) - top];
    if (width <= 0 || height <= 0) continue;
    paintLines(was.scratch, was.xy, box);
    const image = was.scratch.getImageData(left, top, width, height);
    stampDots(image, left, top, was.xy, box);
    g.putImageData(image, left, top);
  }
  was.painted = shown.selected;
}

// Whether the piece of line from point i to point j, or the dot at i (j = i), widened by
// `reach`, crosses the box.
function reaches(xy, box, i, j, reach) {
  const [left, top, right, bottom] = box;
  return Math.max(xy[2 * i], xy[2 * j]) + reach > left && Math.min(xy[2 * i], xy[2 * j]) - reach < right
    && Math.max(xy[2 * i + 1], xy[2 * j + 1]) + reach > top && Math.min(xy[2 * i + 1], xy[2 * j + 1]) - reach < bottom;
}

// The box's background and the pieces of each run's line that reach it.
function paintLines(g, xy, box) {
  const { points } = shown;
  const [left, top, right, bottom] = box;
  g.fillStyle = '#e6eee5';
  g.fillRect(left, top, right - left, bottom - top);
  g.strokeStyle = '#247752';
  g.lineWidth = 4;
  let last = -1;  // the last point on the path being built
  for (let i = 0; i <= points.length; i++) {
    if (i === points.length || opensSegment(points, i)) {
      if (i) g.stroke();
      g.beginPath();
    } else if (reaches(xy, box, i - 1, i, 22)) {
      if (last !== i - 1) g.moveTo(xy[2 * i - 2], xy[2 * i - 1]);
      g.lineTo(xy[2 * i], xy[2 * i + 1]);
      last = i;
    }
  }
}

// The dots that reach the box, stamped into its pixels (image, whose first pixel is at left,
// top) in point order. A day holds thousands of dots, and the canvas smooths a filled arc at ten
// times the cost of this; each stamp is the coverage of the canvas's own arc, so a stamped dot
// looks as a drawn one, at a place rounded to a quarter pixel.
function stampDots(image, left, top, xy, box) {
  const { points, selected } = shown;
  for (let i = 0; i < points.length; i++) {
    const radius = i === selected ? 8 : 3;
    if (!reaches(xy, box, i, i, radius + 1)) continue;
    const x = Math.round(xy[2 * i] * 4);
    const y = Math.round(xy[2 * i + 1] * 4);
    stamp(image, stampsOf(radius), (y & 3) * 4 + (x & 3), (x >> 2) - radius - 1 - left, (y >> 2) - radius - 1 - top,
      i === selected ? SELECTED_DOT : DOT);
  }
}

// Blends a colour into the image's pixels through the k-th mask, of size x size coverage values,
// whose first is at (x0, y0) of the image; what falls outside the image is left out.
function stamp(image, masks, k, x0, y0, colour) {
  const { data, width, height } = image;
  const { size } = masks;
  const mask = masks[k];
  const [red, green, blue] = colour;
  const [fromX, toX] = [Math.max(0, -x0), Math.min(size, width - x0)];
  for (let y = Math.max(0, -y0), end = Math.min(size, height - y0); y < end; y++) {
    let at = 4 * ((y0 + y) * width + x0 + fromX);
    for (let x = fromX, m = y * size + fromX; x < toX; x++, m++, at += 4) {
      const a = mask[m];
      if (!a) continue;
      const b = 255 - a;
      data[at] = (red * a + data[at] * b) / 255;  // the clamped array rounds it
      data[at + 1] = (green * a + data[at + 1] * b) / 255;
      data[at + 2] = (blue * a + data[at + 2] * b) / 255;
    }
  }
}

// The coverage of a filled arc of this radius as the canvas smooths it, for each of the sixteen
// quarter-pixel offsets of its centre; each mask is size x size, the centre at radius + 1 plus
// the offset. Made once per radius.
function stampsOf(radius) {
  let masks = drawing.stamps.get(radius);
  if (masks) return masks;
  const size = 2 * radius + 3;
  const g = Object.assign(document.createElement('canvas'), { width: 4 * size, height: 4 * size })
    .getContext('2d', { willReadFrequently: true });
  for (let k = 0; k < 16; k++) {
    const [col, row] = [k % 4, k >> 2];
    g.beginPath();
    g.arc(col * size + radius + 1 + col / 4, row * size + radius + 1 + row / 4, radius, 0, 2 * Math.PI);
    g.fill();
  }
  const { data } = g.getImageData(0, 0, 4 * size, 4 * size);
  masks = Array.from({ length: 16 }, (_, k) => Uint8Array.from({ length: size * size },
    (_, at) => data[4 * (((k >> 2) * size + Math.floor(at / size)) * 4 * size + (k % 4) * size + at % size) + 3]));
  masks.size = size;
  drawing.stamps.set(radius, masks);
  return masks;
}

// Canvas places of all points, x and y in turn (xy): one scale for both axes, the route's
// bounding box (frame) centred on (300, 195), north up.
function schematicPlaces(points) {
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (const { lon, lat } of points) {
    minX = Math.min(minX, lon); maxX = Math.max(maxX, lon);
    minY = Math.min(minY, lat); maxY = Math.max(maxY, lat);
  }
  const scale = Math.min(500 / Math.max(maxX - minX, 0.000001), 290 / Math.max(maxY - minY, 0.000001));
  const midX = (minX + maxX) / 2;
  const midY = (minY + maxY) / 2;
  const xy = new Float64Array(2 * points.length);
  points.forEach((point, i) => {
    xy[2 * i] = 300 + (point.lon - midX) * scale;
    xy[2 * i + 1] = 195 - (point.lat - midY) * scale;
  });
  return { xy, frame: [minX, maxX, minY, maxY] };
}
