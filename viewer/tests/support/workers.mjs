// The workers a page makes, as a test wants them: as they are, none at all (the constructor is
// gone, as where a browser cannot make one), or made but unable to inflate (their
// DecompressionStream taken away), each counted in window.workersMade.
export function makeWorkers(page, kind) {
  return page.evaluate((kind) => {
    const Made = window.RealWorker ??= Worker;
    window.workersMade = 0;
    window.Worker = kind === 'none' ? undefined : function (url) {
      window.workersMade += 1;
      if (kind === 'as they are') return new Made(url);
      const taken = `self.DecompressionStream = undefined; importScripts(${JSON.stringify(url)});`;
      return new Made(URL.createObjectURL(new Blob([taken], { type: 'text/javascript' })));
    };
  }, kind);
}

// The page's own workers again.
export function realWorkers(page) {
  return page.evaluate(() => { window.Worker = window.RealWorker; });
}
