// Live microphone samples in blocks of 4096, taken from an audio graph: by an AudioWorklet where
// the platform has one (off the main thread), else by the script processing node.

export const BLOCK_SAMPLES = 4096;
const FLUSH_WAIT_MS = 300;
const PROCESSOR_NAME = 'kesto-block-tap';

export interface SampleTap {
  /** Delivers the samples still gathered short of a full block (a worklet only). */
  flush(): Promise<void>;
  /** Stops delivering and leaves the graph; safe to call more than once. */
  disconnect(): void;
}

export type OnBlock = (block: Float32Array) => void;

/** Blocks of 4096 from the source; its silent output must reach the destination for it to run. */
export function tapWithScriptProcessor(context: BaseAudioContext, source: AudioNode, onBlock: OnBlock): SampleTap {
  const processor = context.createScriptProcessor(BLOCK_SAMPLES, 1, 1);
  processor.onaudioprocess = (event) => {
    event.outputBuffer.getChannelData(0).fill(0);
    onBlock(event.inputBuffer.getChannelData(0));
  };
  source.connect(processor);
  processor.connect(context.destination);
  let connected = true;
  return {
    flush: () => Promise.resolve(),
    disconnect() {
      if (!connected) return;
      connected = false;
      processor.onaudioprocess = null;
      processor.disconnect();
      source.disconnect(processor);
    },
  };
}

// Gathers the first input channel into blocks; "flush" sends the part-filled block, then "flushed".
const PROCESSOR_SOURCE = `
class BlockTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(${BLOCK_SAMPLES});
    this.filled = 0;
    this.port.onmessage = () => { this.send(); this.port.postMessage('flushed'); };
  }
  send() {
    if (this.filled === 0) return;
    const block = this.block.slice(0, this.filled);
    this.filled = 0;
    this.port.postMessage(block, [block.buffer]);
  }
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (channel) for (let i = 0; i < channel.length; i++) {
      this.block[this.filled++] = channel[i];
      if (this.filled === this.block.length) this.send();
    }
    return true;
  }
}
registerProcessor('${PROCESSOR_NAME}', BlockTap);
`;

async function tapWithWorklet(context: BaseAudioContext, source: AudioNode, onBlock: OnBlock): Promise<SampleTap> {
  const url = URL.createObjectURL(new Blob([PROCESSOR_SOURCE], { type: 'text/javascript' }));
  try {
    await context.audioWorklet.addModule(url);
  } finally {
    URL.revokeObjectURL(url);
  }
  const node = new AudioWorkletNode(context, PROCESSOR_NAME, { numberOfInputs: 1, numberOfOutputs: 1 });
  let flushed: (() => void) | undefined;
  node.port.onmessage = (event: MessageEvent<unknown>) => {
    if (event.data instanceof Float32Array) onBlock(event.data);
    else if (event.data === 'flushed') flushed?.();
  };
  source.connect(node);
  node.connect(context.destination);
  let connected = true;
  return {
    flush() {
      if (!connected) return Promise.resolve();
      // A suspended or closing context may never answer; the wait is bounded.
      return new Promise<void>((done) => {
        const timer = setTimeout(() => finish(), FLUSH_WAIT_MS);
        const finish = () => {
          clearTimeout(timer);
          flushed = undefined;
          done();
        };
        flushed = finish;
        node.port.postMessage('flush');
      });
    },
    disconnect() {
      if (!connected) return;
      connected = false;
      flushed?.();
      node.port.onmessage = null;
      node.port.close();
      node.disconnect();
      source.disconnect(node);
    },
  };
}

/** The worklet where the platform runs one, else the script processing node. */
export async function tapSamples(context: BaseAudioContext, source: AudioNode, onBlock: OnBlock): Promise<SampleTap> {
  if (context.audioWorklet && typeof AudioWorkletNode === 'function') {
    try {
      return await tapWithWorklet(context, source, onBlock);
    } catch {
      // A worklet the platform refuses to load leaves the older node, which needs no module.
    }
  }
  return tapWithScriptProcessor(context, source, onBlock);
}
