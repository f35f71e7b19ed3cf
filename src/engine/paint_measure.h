#pragma once

#include <QPaintDevice>
#include <QRect>
#include <memory>

class QPaintEngine;

// A paint device that draws nothing and only notes where painting would land, in the device's
// pixels: the pictures, shapes and text drawn on it, through the painter's transform and clip,
// widened by half the pen for strokes. The frame check measures each component's render() on
// it; a QPicture would do the same but encodes every pixmap drawn on it as a PNG, which made a
// checked frame take seconds.
class PaintMeasure : public QPaintDevice {
public:
    // Text is measured at the resolution of like (the device the real frame is drawn on).
    explicit PaintMeasure(const QPaintDevice& like);
    ~PaintMeasure() override;

    QRect painted() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> m_engine;
    int m_dpiX;
    int m_dpiY;
};
