  // Shared by every creative of ours: what the engine sends the ad is kept for tests to
  // read back, and the ad's messages to the engine leave as zmsg navigations. A page's
  // navigation replaces one still pending, and one started while the page still loads is
  // lost, so messages leave one by one, once the page has loaded.
  window.ROZU_events = [];
  var listeners = [];
  window.ROZU_ReceiveMessage = function (name, data) {
    window.ROZU_events.push({ name: name, data: data });
    listeners.forEach(function (listener) { listener(name, data || {}); });
  };
  window.ROZU_listen = function (listener) { listeners.push(listener); };
  var outgoing = [];
  function sendNext() {
    location.href = outgoing[0];
    setTimeout(function () {
      outgoing.shift();
      if (outgoing.length) { sendNext(); }
    }, 60);
  }
  // Any message URL, in turn (the search-ads page's messages are not the ad's).
  window.ROZU_navigate = function (url) {
    outgoing.push(url);
    if (outgoing.length !== 1) {
      return;
    }
    if (document.readyState === "complete") {
      sendNext();
    } else {
      window.addEventListener("load", function () { setTimeout(sendNext, 0); }, { once: true });
    }
  };
  window.ROZU_send = function (name, parameters) {
    var pieces = [];
    Object.keys(parameters || {}).forEach(function (key) {
      pieces.push(encodeURIComponent(key) + "=" + encodeURIComponent(parameters[key]));
    });
    window.ROZU_navigate("zmsg://ad/" + name + (pieces.length ? "?" + pieces.join("&") : ""));
  };
  // Plays a clip of this server in the engine's own player, over the whole ad: precached
  // first (played from the server when precaching fails). An ad is loaded long before it
  // is shown, so the clip is readied at once but plays only while the engine says the ad
  // is on screen ("onshow" to "onhide"): a clip that ran out while hidden would show its
  // end to nobody. `on` hears the player's events by name ("canplaythrough", "play",
  // "ended", "error"), and "unavailable" when the player has not begun within `patience`
  // seconds on screen; the clip then never plays. Only time on screen counts: an ad
  // waiting hidden (in the engine's pool, say) on a busy machine whose clip is slow to
  // ready has given nothing up when it is shown.
  window.ROZU_playVideo = function (path, on, patience) {
    var source = new URL(path, document.baseURI).href;
    var started = false;
    var begun = false;
    var shown = false;
    var gaveUp = false;
    var waiting = null;
    function playIfShown() {
      if (begun && shown && !gaveUp) { ROZU_send("video", { action: "play" }); }
    }
    function waitOnScreen() {
      if (begun || gaveUp || waiting !== null) { return; }
      waiting = setTimeout(function () {
        waiting = null;
        if (!begun) {
          gaveUp = true;
          on("unavailable");
        }
      }, (patience || 6) * 1000);
    }
    function start(src) {
      if (started) { return; }
      started = true;
      ROZU_send("video", { action: "new", x: 0, y: 0, w: window.innerWidth, h: window.innerHeight });
      ROZU_send("video", { action: "src", src: src });
      ROZU_send("video", { action: "load" });
    }
    ROZU_listen(function (name, data) {
      if (name === "onshow") {
        shown = true;
        playIfShown();
        waitOnScreen();
      } else if (name === "onhide") {
        shown = false;
        clearTimeout(waiting);
        waiting = null;
        if (begun) { ROZU_send("video", { action: "pause" }); }
      } else if (name === "onPrecacheEvent") {
        if (data.event === "precacheComplete") { start(data.cachedSrc || source); }
        if (data.event === "precacheCanceled") { start(source); }
      } else if (name === "onVideoEvent") {
        if (data.event === "canplaythrough" && !begun) {
          begun = true;
          playIfShown();
        }
        on(data.event, data);
      }
    });
    ROZU_send("precache", { src: source });
  };
