// Broadcasting, as NumPy broadcasts: the batch's shape from the inputs'
// shapes (axes matched from the last; each of one length or 1), and each
// input laid out over it.

export function shapeText(shape) {
  return `(${shape.join(', ')}${shape.length === 1 ? ',' : ''})`;
}

/** The shape the named inputs ([name, { shape }] pairs) broadcast to, or RangeError naming them. */
export function batchShape(named) {
  const shape = [];
  for (const [, read] of named) {
    const s = read.shape;
    for (let k = 1; k <= s.length; ++k) {
      const at = shape.length - k;
      if (at < 0) shape.unshift(s[s.length - k]);
      else if (shape[at] === 1) shape[at] = s[s.length - k];
      else if (s[s.length - k] !== 1 && s[s.length - k] !== shape[at]) {
        const listed = named.filter(([, r]) => r.shape.length > 0).map(([n, r]) => `${n} ${shapeText(r.shape)}`);
        throw new RangeError(`the inputs do not broadcast together: ${listed.join(', ')}`);
      }
    }
  }
  return shape;
}

export function sizeOf(shape) {
  let n = 1;
  for (const d of shape) n *= d;
  return n;
}

function sameShape(a, b) {
  return a.length === b.length && a.every((d, k) => d === b[k]);
}

/** For each element of `shape`, in C order, the index of its value in an input of shape `from` broadcast to it. */
export function sourceIndex(from, shape) {
  const n = sizeOf(shape);
  const map = new Int32Array(n);
  const offset = shape.length - from.length;
  const strides = new Array(from.length).fill(0);
  for (let k = from.length - 1, step = 1; k >= 0; --k) {
    strides[k] = from[k] === 1 ? 0 : step;
    step *= from[k];
  }
  const at = new Array(shape.length).fill(0);
  for (let i = 0; i < n; ++i) {
    let j = 0;
    for (let k = 0; k < from.length; ++k) j += at[offset + k] * strides[k];
    map[i] = j;
    for (let k = shape.length - 1; k >= 0; --k) {
      if (++at[k] < shape[k]) break;
      at[k] = 0;
    }
  }
  return map;
}

/**
 * Lays each input out over `shape`: an input of one element stays one
 * (the module reads it for every element), one of the batch's own shape
 * stays as it is, any other is repeated along the axes it lacks. An input
 * holds `values` (`width` numbers per element) and, for the instants,
 * `columns` of per-element values of their own widths. Returns the count
 * of elements.
 */
export function spread(named, shape) {
  const n = sizeOf(shape);
  for (const [, read] of named) {
    if (read.count === 1 || sameShape(read.shape, shape)) continue;
    const map = sourceIndex(read.shape, shape);
    for (const key of read.columns ?? ['values']) {
      const width = read.widths?.[key] ?? read.width ?? 1;
      const from = read[key];
      if (from === null || from === undefined) continue;
      const values = Array.isArray(from) ? new Array(n * width) : new from.constructor(n * width);
      for (let i = 0; i < n; ++i) {
        const j = map[i] * width;
        for (let k = 0; k < width; ++k) values[i * width + k] = from[j + k];
      }
      read[key] = values;
    }
    read.count = n;
    read.shape = shape;
  }
  return n;
}

/** The index of element i's value in an input laid out by spread. */
export function pick(read, i) {
  return read.count === 1 ? 0 : i;
}
