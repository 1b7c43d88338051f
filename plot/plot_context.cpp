/*
 * Starts figures from a context's settings and sends finished ones to the PNG writers, either as a
 * figure to be drawn on a writer thread or as a canvas drawn here first.
 */
#include "plot/plot_context.h"

#include <utility>

#include "plot/render.h"
#include "runtime/files.h"

namespace qv {

Figure newFigure(const PlotContext& context, const String& fileName) {
    Figure figure;
    figure.fileName = fileName;
    figure.axes.title = context.titleText;
    figure.axes.grid = context.grid;
    return figure;
}

void saveFigure(PlotContext& context, Figure figure) {
    // When queueFigureRender returns false, control falls through and the figure is drawn here, so
    // both paths end in a queued picture under the same file name.
    if (context.drawOnWriters && queueFigureRender(context.writers, figure, context.titlePlacement)) return;
    drawFigure(context.canvas, figure, context.titlePlacement);
    queuePngWrite(context.writers, context.canvas, figure.fileName);
}

void saveFigureDrawnBy(PlotContext& context, Figure figure, FigureDrawer drawer) {
    if (context.drawOnWriters && queueFigureRender(context.writers, figure, context.titlePlacement, drawer)) return;
    drawer(context.canvas, figure);
    queuePngWrite(context.writers, context.canvas, figure.fileName);
}

String plotTitleText(std::string_view dataFileName, const String& observatoryName, std::string_view identification) {
    return "  " + baseName(dataFileName) + String(11, ' ') + observatoryName + String(10, ' ') + "(" +
           String(identification) + ")";
}

}  // namespace qv
