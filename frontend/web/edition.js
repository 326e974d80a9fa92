// edition.js - which edition of the issue the page reads, and the switch
// between the editions the issue has.
//
// The edition comes from the address, "?lang=en"; without it (or with a
// code the issue does not have) the page reads the issue's own edition, as
// it was published. The module gets it as its command line, "--lang en", and
// the page's lang follows it. The switch reloads the page into another
// edition and keeps the fragment, so a reader stays where the link points.
//
// The compiled issue has two editions, Polish first. A page that carries an
// issue of its own (issue.js, self.vox1Issue) has that issue's: its own,
// whose code is the "lang:" line of its labels.txt, then each translation,
// a folder named by its code, in the order of their names. With one
// edition there is no switch.
'use strict';

(() => {
  // A file of issue.js as text: its bytes are base64, the text UTF-8.
  function textOf(base64) {
    return new TextDecoder().decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
  }

  function editionsOf(issue) {
    if (!issue || !Array.isArray(issue.files)) return ['pl', 'en'];
    let own = null;
    const translations = new Set();
    for (const [path, base64] of issue.files) {
      const folder = /^([a-z]{2})\//.exec(path);
      if (folder) translations.add(folder[1]);
      if (path !== 'labels.txt') continue;
      try {
        const text = textOf(base64);
        const lang = /^lang:[ \t]*([a-z]{2})[ \t]*(#.*)?\r?$/m.exec(text);
        if (lang) own = lang[1];
      } catch (error) {
        // not the issue's labels: the module says what is wrong with them
      }
    }
    if (!own) return ['pl'];   // the module reads the issue's first edition whatever the page asks
    translations.delete(own);
    return [own, ...[...translations].sort()];
  }

  // An issue of one's own is named by its intro's short title (the
  // edition's, else the issue's), as its exported site is, so the page does
  // not carry another's name.
  function nameOf(issue, code, own) {
    if (!issue || !Array.isArray(issue.files)) return null;
    const wanted = code === own ? ['intro.txt'] : [code + '/intro.txt', 'intro.txt'];
    for (const path of wanted) {
      const file = issue.files.find(([name]) => name === path);
      if (!file) continue;
      try {
        const text = textOf(file[1]);
        const title = /^short-title:[ \t]*\|(.*)\|/m.exec(text);
        const name = title && title[1].trim();
        if (name) return name;
      } catch (error) {
        // the module says what is wrong with the file
      }
    }
    return null;
  }

  const codes = editionsOf(self.vox1Issue);
  const asked = new URLSearchParams(location.search).get('lang');
  const code = codes.includes(asked) ? asked : codes[0];
  const name = nameOf(self.vox1Issue, code, codes[0]);

  window.vox1Edition = { code, codes, name, arguments: ['--lang', code] };
  document.documentElement.lang = code;

  // The address of another edition: this one's, with lang= changed and the
  // fragment as it is at the moment of the click.
  function addressOf(other) {
    const params = new URLSearchParams(location.search);
    params.set('lang', other);
    return location.pathname + '?' + params.toString() + location.hash;
  }

  // The switch is in the page already (so nothing moves when it is made
  // live): the current edition's name becomes plain, the others' links.
  function addSwitch() {
    const nav = document.getElementById('editions');
    if (!nav) return;
    if (codes.length < 2) {
      nav.replaceChildren();
      nav.hidden = true;
      return;
    }
    const parts = [];
    codes.forEach((other, i) => {
      if (i > 0) parts.push(' | ');
      const label = other.toUpperCase();
      if (other === code) {
        const current = document.createElement('strong');
        current.textContent = label;
        current.setAttribute('aria-current', 'true');
        parts.push(current);
        return;
      }
      const link = document.createElement('a');
      link.textContent = label;
      link.lang = other;
      link.href = addressOf(other);
      link.hreflang = other;
      // The fragment may have changed since the link was made.
      link.addEventListener('click', (event) => {
        event.preventDefault();
        location.assign(addressOf(other));
      });
      parts.push(link);
    });
    nav.replaceChildren(...parts);
    nav.setAttribute('aria-label', code === 'pl' ? 'Wydanie' : 'Edition');
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', addSwitch);
  else addSwitch();
})();
