/*
 * Registers the image editor's classes in the shared class registry, each under its superclass,
 * after the UIKit and app-output registrations. Tools, filters, effects and the editor's view
 * controller each come with a ClassMethods object that carries the class's class-side behaviour.
 * Views, panels, layers and plain objects are added with none. The order keeps every superclass
 * ahead of its subclasses, whether the parent is an editor class added earlier here or a platform
 * class. The default filter's extra table rows are added by name only, with no C++ type of their
 * own.
 */
#include "editor/EditorClasses.h"

#include "app/output/AppOutputClasses.h"
#include "editor/PEImageEditor.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolBase.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/_PEImageEditorViewController.h"
#include "editor/tools/adjustment/PEAdjustmentTool.h"
#include "editor/tools/blur/PEBlurBand.h"
#include "editor/tools/blur/PEBlurCircle.h"
#include "editor/tools/blur/PEBlurTool.h"
#include "editor/tools/clipping/PEClippingCircle.h"
#include "editor/tools/clipping/PEClippingPanel.h"
#include "editor/tools/clipping/PEClippingTool.h"
#include "editor/tools/clipping/PEGridLayar.h"
#include "editor/tools/clipping/PERatioMenuItem.h"
#include "editor/tools/draw/PEDrawTool.h"
#include "editor/tools/draw/PESplashTool.h"
#include "editor/tools/draw/PEStrokeTool.h"
#include "editor/tools/effect/PEBloomEffect.h"
#include "editor/tools/effect/PEEffectBase.h"
#include "editor/tools/effect/PEEffectTool.h"
#include "editor/tools/effect/PEGloomEffect.h"
#include "editor/tools/effect/PEHighlightShadowEffect.h"
#include "editor/tools/effect/PEHueEffect.h"
#include "editor/tools/effect/PEPixellateEffect.h"
#include "editor/tools/effect/PEPosterizeEffect.h"
#include "editor/tools/effect/PESliderEffect.h"
#include "editor/tools/effect/PESpotCircle.h"
#include "editor/tools/effect/PESpotEffect.h"
#include "editor/tools/filter/PEDefaultEmptyFilter.h"
#include "editor/tools/filter/PEFilterBase.h"
#include "editor/tools/filter/PEFilterTool.h"
#include "editor/tools/overlay/PEEmoticonTool.h"
#include "editor/tools/overlay/PEOverlayImageTool.h"
#include "editor/tools/overlay/PEStickerTool.h"
#include "editor/tools/resize/PEResizeTool.h"
#include "editor/tools/resize/_PEResizePanel.h"
#include "editor/tools/rotate/PERotatePanel.h"
#include "editor/tools/rotate/PERotateTool.h"
#include "editor/tools/text/PETextLabel.h"
#include "editor/tools/text/PETextSettingView.h"
#include "editor/tools/text/PETextTool.h"
#include "editor/tools/tonecurve/PEControlPoint.h"
#include "editor/tools/tonecurve/PEToneCurveTool.h"
#include "editor/tools/tonecurve/PEToneCurveView.h"
#include "editor/widgets/PECircleView.h"
#include "editor/widgets/PEColorPickerView.h"
#include "editor/widgets/PEFontPickerView.h"
#include "editor/widgets/PEPickerDrum.h"
#include "editor/widgets/PEPickerView.h"
#include "editor/widgets/_PEHueCircleView.h"
#include "platform/base/ClassRegistry.h"
#include "platform/uikit/UIKitClasses.h"

void registerEditorClasses() {
    // These run before any editor class is added, so whatever they register is in place before the
    // classes below name their parents.
    registerUIKitClasses();
    registerAppOutputClasses();
    ClassRegistry& registry = ClassRegistry::shared();
    registry.add<PEImageEditorTheme, NSObject>();
    // The tools' common base comes before every tool. Each tool below names it, or a tool derived
    // from it, as its parent and brings its own ClassMethods object.
    registry.add<PEImageToolBase, NSObject>({}, std::make_shared<PEImageToolBase::ClassMethods>());
    registry.add<PEImageToolInfo, NSObject>();
    // PERatioMenuItem, added with the clipping tool, derives from this class, so this line has to
    // stay above it.
    registry.add<PEToolbarMenuItem, UIView>();
    registry.add<PECircleView, UIView>();
    registry.add<PEPickerDrum, UIView>();
    registry.add<PEPickerView, UIView>();
    registry.add<PEFontPickerView, UIView>();
    registry.add<_PEHueCircleView, UIView>();
    registry.add<PEColorPickerView, UIView>();
    registry.add<PETextTool, PEImageToolBase>({}, std::make_shared<PETextTool::ClassMethods>());
    registry.add<PETextSettingView, UIView>();
    registry.add<PETextLabel, UILabel>();
    registry.add<PEImageEditor, UIViewController>();
    // The editor's view controller derives from PEImageEditor, added on the line above. Unlike its
    // parent, it carries class methods.
    registry.add<_PEImageEditorViewController, PEImageEditor>(
        {}, std::make_shared<_PEImageEditorViewController::ClassMethods>());

    registry.add<PEFilterTool, PEImageToolBase>({}, std::make_shared<PEFilterTool::ClassMethods>());
    registry.add<PEFilterBase, NSObject>({}, std::make_shared<PEFilterBase::ClassMethods>());
    // The default filter is the superclass of every name-only filter registered in the loop below,
    // so it must be in the registry before that loop runs.
    registry.add<PEDefaultEmptyFilter, PEFilterBase>(
        {}, std::make_shared<PEDefaultEmptyFilter::ClassMethods>());
    registry.add<PERotateTool, PEImageToolBase>({}, std::make_shared<PERotateTool::ClassMethods>());
    registry.add<PERotatePanel, UIView>();
    registry.add<PEToneCurveTool, PEImageToolBase>(
        {}, std::make_shared<PEToneCurveTool::ClassMethods>());
    registry.add<PEToneCurveView, UIView>();
    registry.add<PEControlPoint, UIView>();
    // The filters of the table's other rows differ only in name: each answers through the
    // class methods it inherits, for its own row. They are never made into objects.
    for (const std::string& name : PEDefaultEmptyFilter::subclassNames()) {
        // Each name gets PEDefaultEmptyFilter's class name as its superclass and empty remaining
        // fields, so it has no ClassMethods object of its own.
        registry.registerClass(Class{name, PEDefaultEmptyFilter::staticClassName(), {}, {}, {}});
    }

    registry.add<PEEffectTool, PEImageToolBase>({}, std::make_shared<PEEffectTool::ClassMethods>());
    registry.add<PEEffectBase, NSObject>({}, std::make_shared<PEEffectBase::ClassMethods>());
    // The effects form a chain: PEEffectBase, then PESliderEffect, then the slider effects. Each
    // link is added after the one it derives from.
    registry.add<PESliderEffect, PEEffectBase>({},
                                               std::make_shared<PESliderEffect::ClassMethods>());
    registry.add<PESpotEffect, PEEffectBase>({}, std::make_shared<PESpotEffect::ClassMethods>());
    registry.add<PEHueEffect, PESliderEffect>({}, std::make_shared<PEHueEffect::ClassMethods>());
    registry.add<PEHighlightShadowEffect, PESliderEffect>(
        {}, std::make_shared<PEHighlightShadowEffect::ClassMethods>());
    registry.add<PEBloomEffect, PESliderEffect>({},
                                                std::make_shared<PEBloomEffect::ClassMethods>());
    // PEGloomEffect derives from PEBloomEffect rather than directly from PESliderEffect, so it
    // follows the bloom effect's registration.
    registry.add<PEGloomEffect, PEBloomEffect>({}, std::make_shared<PEGloomEffect::ClassMethods>());
    registry.add<PEPosterizeEffect, PESliderEffect>(
        {}, std::make_shared<PEPosterizeEffect::ClassMethods>());
    registry.add<PEPixellateEffect, PESliderEffect>(
        {}, std::make_shared<PEPixellateEffect::ClassMethods>());
    registry.add<PESpotCircle, UIView>();
    registry.add<PEAdjustmentTool, PEImageToolBase>(
        {}, std::make_shared<PEAdjustmentTool::ClassMethods>());
    registry.add<PEBlurTool, PEImageToolBase>({}, std::make_shared<PEBlurTool::ClassMethods>());
    registry.add<PEBlurCircle, UIView>();
    registry.add<PEBlurBand, UIView>();
    registry.add<PEClippingTool, PEImageToolBase>({},
                                                  std::make_shared<PEClippingTool::ClassMethods>());
    registry.add<PEClippingPanel, UIView>();
    registry.add<PEClippingCircle, UIView>();
    registry.add<PERatioMenuItem, PEToolbarMenuItem>();
    // The clipping grid is a layer, not a view: its parent is CALayer.
    registry.add<PEGridLayar, CALayer>();
    registry.add<PEResizeTool, PEImageToolBase>({}, std::make_shared<PEResizeTool::ClassMethods>());
    registry.add<_PEResizePanel, UIView>();
    registry.add<PEStrokeTool, PEImageToolBase>({}, std::make_shared<PEStrokeTool::ClassMethods>());
    // The drawing and splash tools share PEStrokeTool as their parent, which is added right before
    // them.
    registry.add<PEDrawTool, PEStrokeTool>({}, std::make_shared<PEDrawTool::ClassMethods>());
    registry.add<PESplashTool, PEStrokeTool>({}, std::make_shared<PESplashTool::ClassMethods>());
    registry.add<PEOverlayImageTool, PEImageToolBase>(
        {}, std::make_shared<PEOverlayImageTool::ClassMethods>());
    // Emoticons and stickers both derive from the overlay image tool added just above.
    registry.add<PEEmoticonTool, PEOverlayImageTool>(
        {}, std::make_shared<PEEmoticonTool::ClassMethods>());
    registry.add<PEStickerTool, PEOverlayImageTool>(
        {}, std::make_shared<PEStickerTool::ClassMethods>());
}
