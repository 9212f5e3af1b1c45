// The WebAssembly module and its memory: every block taken for a call is
// given back after it, and what a call returns is copied out of it.
import createKestrumModule from './kestrum_web.mjs';

export const wasm = await createKestrumModule();

// Small blocks of one call come out of one block of the module's memory
// kept for the package's life (no allocation for a call of a few
// elements); larger ones get their own, freed when the call returns.
const KEPT_BYTES = 65536;
const kept = wasm._malloc(KEPT_BYTES);

class Arena {
  constructor() {
    this.blocks = [];
    this.used = 0;
  }
  take(bytes) {
    const size = (Math.max(8, bytes) + 7) & ~7;
    if (this.used + size <= KEPT_BYTES) {
      const at = kept + this.used;
      this.used += size;
      return at;
    }
    const at = wasm._malloc(size);
    if (at === 0) throw new RangeError(`the module cannot allocate ${size} bytes for this batch`);
    this.blocks.push(at);
    return at;
  }
  floats(values) {
    const at = this.take(values.length * 4);
    wasm.HEAPF32.set(values, at >> 2);
    return at;
  }
  ints(values) {
    const at = this.take(values.length * 4);
    wasm.HEAP32.set(values, at >> 2);
    return at;
  }
  doubles(values) {
    const at = this.take(values.length * 8);
    wasm.HEAPF64.set(values, at >> 3);
    return at;
  }
  bytes(values) {
    const at = this.take(values.length);
    wasm.HEAPU8.set(values, at);
    return at;
  }
  text(value) {
    const bytes = wasm.lengthBytesUTF8(value) + 1;
    const at = this.take(bytes);
    wasm.stringToUTF8(value, at, bytes);
    return at;
  }
  // Texts one after the other, each ended by a NUL.
  texts(values) {
    return this.text(values.join('\0'));
  }
  release() {
    for (const at of this.blocks) wasm._free(at);
    this.blocks = [];
    this.used = 0;
  }
}

let busy = false;

// Runs `body` with an arena whose blocks are given back when it returns.
// A call made while another runs (a message composed during a batch) gets
// an arena of its own blocks only.
export function withArena(body) {
  const arena = new Arena();
  if (busy) arena.used = KEPT_BYTES;
  const outer = !busy;
  busy = true;
  try {
    return body(arena);
  } finally {
    arena.release();
    if (outer) busy = false;
  }
}

export function copyFloats(at, count) {
  return wasm.HEAPF32.slice(at >> 2, (at >> 2) + count);
}

export function copyInts(at, count) {
  return wasm.HEAP32.slice(at >> 2, (at >> 2) + count);
}

export function textAt(at) {
  return wasm.UTF8ToString(at);
}

/** The size of the module's memory, bytes (it grows, and never shrinks). */
export function memoryBytes() {
  return wasm.HEAP8.buffer.byteLength;
}
