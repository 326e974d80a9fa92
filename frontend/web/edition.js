// edition.js - which edition of the issue the page reads, and the PL | EN
// switch between them.
//
// The edition comes from the address, "?lang=en"; without it (or with a
// code the program does not have) the page reads the Polish issue, as it
// was published. The module gets it as its command line, "--lang en", and
// the page's lang follows it. The switch reloads the page into the other
// edition and keeps the fragment, so a reader stays where the link points.
'use strict';

(() => {
  const codes = ['pl', 'en'];   // the program's editions, its own first
  const asked = new URLSearchParams(location.search).get('lang');
  const code = codes.includes(asked) ? asked : codes[0];

  window.vox1Edition = { code, arguments: ['--lang', code] };
  document.documentElement.lang = code;

  // The address of the other edition: this one's, with lang= changed and
  // the fragment as it is at the moment of the click.
  function addressOf(other) {
    const params = new URLSearchParams(location.search);
    params.set('lang', other);
    return location.pathname + '?' + params.toString() + location.hash;
  }

  // The switch is in the page already (so nothing moves when it is made
  // live): the current edition's name becomes plain, the other's a link.
  function addSwitch() {
    const nav = document.getElementById('editions');
    if (!nav) return;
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
    nav.setAttribute('aria-label', code === 'en' ? 'Edition' : 'Wydanie');
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', addSwitch);
  else addSwitch();
})();
