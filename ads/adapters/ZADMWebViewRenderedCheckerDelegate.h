// Who hears, check by check, whether a web view's page has painted anything of its own.
#pragma once

class UIWebView;

class ZADMWebViewRenderedCheckerDelegate {
public:
    virtual ~ZADMWebViewRenderedCheckerDelegate() = default;
    virtual void webViewIsRendered(UIWebView& webView, bool rendered) = 0;
};
