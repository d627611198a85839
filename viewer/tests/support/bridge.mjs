// The fake phone host that both page suites use: installBridge is placed into
// the window before the page script runs, answers from a state the test sets,
// and records every call the page makes in window.__phone.calls.

// Runs in the page. state: { options, days: { date: points }, recordsText, fail: { name: message } }
export function installBridge(initial) {
  const state = initial;
  const calls = [];
  const answer = (name, value) => {
    const failure = state.fail && state.fail[name];
    if (failure) throw new Error(failure);
    return value;
  };
  window.__phone = { state, calls };
  window.WayloomApp = {
    options() {
      calls.push(['options']);
      return answer('options', typeof state.options === 'string' ? state.options : JSON.stringify(state.options));
    },
    records(date) {
      calls.push(['records', date]);
      if (state.recordsText !== undefined) return answer('records', state.recordsText);
      return answer('records', JSON.stringify(state.days[date] ?? []));
    },
    configure() { calls.push(['configure']); answer('configure'); },
    settings(start, end) { calls.push(['settings', start, end]); answer('settings'); },
    enabled(on) { calls.push(['enabled', on]); answer('enabled'); },
    export(first, last) { calls.push(['export', first, last]); answer('export'); },
  };
}

// A host state with nothing set but what the test gives.
export function hostState(state = {}) {
  return { options: {}, days: {}, fail: {}, ...state };
}

// Runs in the page: every call the page made so far.
export function bridgeCalls() {
  return window.__phone.calls;
}

// The calls that change the host's state (not the look-ups a poll makes), in order.
export function actionsOf(calls) {
  return calls.filter((c) => !['options', 'records'].includes(c[0]));
}
