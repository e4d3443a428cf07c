// Our MRAID 2.0 implementation for the {{placement}} placement, which the engine serves in
// place of a creative's "mraid.js". The creative's calls leave as zmsg messages to the
// engine; what the engine tells the page (ROZU_ReceiveMessage) becomes the MRAID state,
// properties and events. A page's own ROZU_ReceiveMessage, set before this script or
// assigned after it, still hears every message.
(function () {
  "use strict";
  if (window.mraid) { return; }

  var PLACEMENT = "{{placement}}";
  var EVENTS = ["ready", "error", "stateChange", "viewableChange", "sizeChange"];
  var STATES = ["loading", "default", "expanded", "resized", "hidden"];
  var CLOSE_POSITIONS = ["top-left", "top-right", "center", "bottom-left", "bottom-right",
                         "top-center", "bottom-center"];
  var ORIENTATIONS = ["portrait", "landscape", "none"];
  // A creative may call in a loop; the engine hears at most this many messages waiting.
  var MOST_QUEUED = 50;

  var state = "loading";
  var ready = false;
  var viewable = false;
  var listeners = {};
  var features = {};
  var screenSize = { width: 0, height: 0 };
  var maxSize = { width: 0, height: 0 };
  var currentPosition = { x: 0, y: 0, width: 0, height: 0 };
  var defaultPosition = { x: 0, y: 0, width: 0, height: 0 };
  var expandProperties = { width: -1, height: -1, useCustomClose: false, isModal: true };
  var resizeProperties = null;
  var orientationProperties = { allowOrientationChange: true, forceOrientation: "none" };

  // Messages to the engine, each a navigation of a frame of its own, one per turn, so that
  // none cuts off another or the page's own load.
  var outbox = [];
  var sending = false;

  function drain() {
    if (sending || outbox.length === 0) { return; }
    sending = true;
    var frame = document.createElement("iframe");
    frame.style.display = "none";
    frame.src = outbox.shift();
    (document.body || document.documentElement).appendChild(frame);
    setTimeout(function () {
      if (frame.parentNode) { frame.parentNode.removeChild(frame); }
      sending = false;
      drain();
    }, 0);
  }

  function send(name, parameters) {
    if (outbox.length >= MOST_QUEUED) { return; }
    var pieces = [];
    Object.keys(parameters || {}).forEach(function (key) {
      var value = parameters[key];
      if (value === undefined || value === null) { return; }
      pieces.push(encodeURIComponent(key) + "=" + encodeURIComponent(String(value)));
    });
    outbox.push("zmsg://mraid/" + name + (pieces.length ? "?" + pieces.join("&") : ""));
    drain();
  }

  function fire(event, args) {
    (listeners[event] || []).slice().forEach(function (listener) {
      try { listener.apply(null, args); } catch (e) { /* a listener's fault is its own */ }
    });
  }

  function fail(message, action) { fire("error", [message, action]); }

  // The engine tells the new size as it sets it; the page's viewport follows a moment later.
  // The listeners hear of it once the viewport has it (a resize of the window to that size),
  // so that what they measure matches; a viewport that never gets there (a page scaled or
  // zoomed) delays them by at most SIZE_WAIT_MS.
  var SIZE_WAIT_MS = 500;
  var sizeWait = null;

  function fireSizeChangeOnceShown(width, height) {
    if (sizeWait) { sizeWait(false); }
    var shown = function () { return window.innerWidth === width && window.innerHeight === height; };
    if (shown()) { fire("sizeChange", [width, height]); return; }
    var timer = null;
    var onResize = function () { if (shown()) { finish(true); } };
    var finish = function (fireIt) {
      window.removeEventListener("resize", onResize);
      clearTimeout(timer);
      sizeWait = null;
      if (fireIt) { fire("sizeChange", [width, height]); }
    };
    sizeWait = finish;
    window.addEventListener("resize", onResize);
    timer = setTimeout(function () { finish(true); }, SIZE_WAIT_MS);
  }

  function setState(next) {
    if (STATES.indexOf(next) < 0 || next === state) { return; }
    state = next;
    fire("stateChange", [state]);
  }

  function number(value) {
    var n = typeof value === "number" ? value : parseFloat(value);
    return isFinite(n) ? n : undefined;
  }

  function copy(object) { return JSON.parse(JSON.stringify(object)); }

  // The orientation the full-screen ad keeps, in the engine's "o" terms: none forced and
  // turning allowed is every orientation (no "o").
  function orientationCode() {
    if (orientationProperties.forceOrientation === "portrait") { return "p"; }
    if (orientationProperties.forceOrientation === "landscape") { return "l"; }
    return orientationProperties.allowOrientationChange ? undefined : "c";
  }

  var handlers = {
    onReadyEventReceived: function () {
      if (ready) { return; }
      ready = true;
      // A page on a screen of its own (a two-part expand's second page) hears its state first.
      if (state === "loading") { state = "default"; }
      fire("ready", []);
    },
    onStateChanged: function (data) { setState(data && data.state); },
    onSizeChanged: function (data) {
      var width = number(data && data.width), height = number(data && data.height);
      if (width === undefined || height === undefined) { return; }
      var x = number(data.x) || 0, y = number(data.y) || 0;
      // A move alone is told as a size change too: MRAID has no event of its own for it, and
      // a creative that read its place would otherwise keep the old one.
      var changed = width !== currentPosition.width || height !== currentPosition.height ||
                    x !== currentPosition.x || y !== currentPosition.y;
      currentPosition = { x: x, y: y, width: width, height: height };
      if (changed) { fireSizeChangeOnceShown(width, height); }
    },
    onDefaultPositionReceived: function (data) {
      defaultPosition = { x: number(data.x) || 0, y: number(data.y) || 0,
                          width: number(data.width) || 0, height: number(data.height) || 0 };
      if (currentPosition.width === 0 && currentPosition.height === 0) {
        currentPosition = copy(defaultPosition);
      }
    },
    onScreenInfoChanged: function (data) {
      screenSize = { width: number(data.width) || 0, height: number(data.height) || 0 };
      maxSize = { width: number(data.maxSizeWidth) || 0, height: number(data.maxSizeHeight) || 0 };
    },
    onDeviceFeaturesReceived: function (data) { features = data || {}; },
    onAdVisibilityChanged: function (data) {
      var visible = data && String(data.visible) === "1";
      if (visible !== viewable) {
        viewable = visible;
        fire("viewableChange", [viewable]);
      }
    },
    onError: function (data) { fail(data && data.message, data && data.action); },
    onCalendarEventCanceled: function () {
      fail("The calendar event was not added.", "createCalendarEvent");
    }
  };

  function receive(name, data) {
    if (Object.prototype.hasOwnProperty.call(handlers, name)) {
      try { handlers[name](data || {}); } catch (e) { /* a malformed message changes nothing */ }
    }
  }

  // The page's own receiver, kept behind ours whenever it is set.
  var pageReceiver = typeof window.ROZU_ReceiveMessage === "function" ? window.ROZU_ReceiveMessage : null;
  Object.defineProperty(window, "ROZU_ReceiveMessage", {
    configurable: true,
    get: function () {
      return function (name, data) {
        receive(name, data);
        if (pageReceiver) { pageReceiver(name, data); }
      };
    },
    set: function (receiver) { pageReceiver = typeof receiver === "function" ? receiver : null; }
  });

  window.mraid = {
    getVersion: function () { return "2.0"; },
    getState: function () { return state; },
    getPlacementType: function () { return PLACEMENT === "interstitial" ? "interstitial" : "inline"; },
    isViewable: function () { return viewable; },
    addEventListener: function (event, listener) {
      if (EVENTS.indexOf(event) < 0 || typeof listener !== "function") {
        fail("Unknown event or no listener: " + event, "addEventListener");
        return;
      }
      (listeners[event] = listeners[event] || []).push(listener);
    },
    removeEventListener: function (event, listener) {
      if (EVENTS.indexOf(event) < 0) {
        fail("Unknown event: " + event, "removeEventListener");
        return;
      }
      listeners[event] = listener === undefined ? [] :
        (listeners[event] || []).filter(function (l) { return l !== listener; });
    },
    open: function (url) {
      if (!url) { fail("No URL to open.", "open"); return; }
      send("open", { a: "browser", u: url });
    },
    close: function () { send("close"); },
    useCustomClose: function (custom) {
      expandProperties.useCustomClose = !!custom;
      send("customClose", { custom_close: custom ? "1" : "0" });
    },
    expand: function (url) {
      if (mraid.getPlacementType() !== "inline" || (state !== "default" && state !== "resized")) {
        fail("Only an inline ad in the default or resized state expands.", "expand");
        return;
      }
      var parameters = { o: orientationCode(), custom_close: expandProperties.useCustomClose ? "1" : "0" };
      if (url) {
        parameters.a = "webapp";
        parameters.u = url;
      } else {
        parameters.a = "expand";
      }
      send("open", parameters);
    },
    getExpandProperties: function () {
      var properties = copy(expandProperties);
      if (properties.width < 0) { properties.width = maxSize.width; }
      if (properties.height < 0) { properties.height = maxSize.height; }
      return properties;
    },
    setExpandProperties: function (properties) {
      if (!properties || typeof properties !== "object") {
        fail("Expand properties must be an object.", "setExpandProperties");
        return;
      }
      ["width", "height"].forEach(function (key) {
        if (number(properties[key]) !== undefined) { expandProperties[key] = number(properties[key]); }
      });
      if ("useCustomClose" in properties) { mraid.useCustomClose(!!properties.useCustomClose); }
    },
    resize: function () {
      if (mraid.getPlacementType() !== "inline" || (state !== "default" && state !== "resized")) {
        fail("Only an inline ad in the default or resized state resizes.", "resize");
        return;
      }
      if (!resizeProperties) { fail("Resize properties were never set.", "resize"); return; }
      send("mraid", {
        a: "resize", width: resizeProperties.width, height: resizeProperties.height,
        offsetX: resizeProperties.offsetX, offsetY: resizeProperties.offsetY,
        customClosePosition: resizeProperties.customClosePosition,
        allowOffscreen: resizeProperties.allowOffscreen ? "true" : "false"
      });
    },
    getResizeProperties: function () { return resizeProperties ? copy(resizeProperties) : null; },
    setResizeProperties: function (properties) {
      var next = {};
      var valid = properties && typeof properties === "object" &&
        ["width", "height", "offsetX", "offsetY"].every(function (key) {
          next[key] = number(properties[key]);
          return next[key] !== undefined;
        });
      next.customClosePosition = valid && properties.customClosePosition !== undefined ?
        properties.customClosePosition : "top-right";
      next.allowOffscreen = valid && properties.allowOffscreen !== undefined ? !!properties.allowOffscreen : true;
      if (!valid || next.width < 50 || next.height < 50 ||
          CLOSE_POSITIONS.indexOf(next.customClosePosition) < 0) {
        fail("Resize properties need width and height of at least 50, offsets and a known close position.",
             "setResizeProperties");
        return;
      }
      resizeProperties = next;
    },
    getOrientationProperties: function () { return copy(orientationProperties); },
    setOrientationProperties: function (properties) {
      if (!properties || typeof properties !== "object" ||
          ("forceOrientation" in properties && ORIENTATIONS.indexOf(properties.forceOrientation) < 0)) {
        fail("Orientation properties need a forceOrientation of portrait, landscape or none.",
             "setOrientationProperties");
        return;
      }
      if ("allowOrientationChange" in properties) {
        orientationProperties.allowOrientationChange = !!properties.allowOrientationChange;
      }
      if ("forceOrientation" in properties) {
        orientationProperties.forceOrientation = properties.forceOrientation;
      }
      send("mraid", {
        a: "setOrientationProperties",
        allowOrientationChange: orientationProperties.allowOrientationChange ? "true" : "false",
        forceOrientation: orientationProperties.forceOrientation
      });
    },
    getCurrentPosition: function () { return copy(currentPosition); },
    getDefaultPosition: function () { return copy(defaultPosition); },
    getMaxSize: function () { return copy(maxSize); },
    getScreenSize: function () { return copy(screenSize); },
    supports: function (feature) { return features[feature] === true; },
    storePicture: function (url) {
      if (!mraid.supports("storePicture")) { fail("Storing pictures is not supported.", "storePicture"); return; }
      if (!url) { fail("No picture URL.", "storePicture"); return; }
      send("mraid", { a: "storePicture", iurl: url });
    },
    createCalendarEvent: function (event) {
      if (!mraid.supports("calendar")) {
        fail("Calendar events are not supported.", "createCalendarEvent");
        return;
      }
      if (!event || typeof event !== "object") {
        fail("A calendar event must be an object.", "createCalendarEvent");
        return;
      }
      var parameters = { a: "createCalendarEvent" };
      ["description", "location", "summary", "start", "end"].forEach(function (key) {
        if (typeof event[key] === "string") { parameters[key] = event[key]; }
      });
      send("mraid", parameters);
    },
    playVideo: function (url) {
      if (!url) { fail("No video URL.", "playVideo"); return; }
      send("open", { a: "video", u: url });
    }
  };
  var mraid = window.mraid;

  send("mraidLoaded");
})();
