// Makes the installed icons from the program's own window icon, the 32 x 32
// text image src/window/dayspur_icon.xpm that the window includes, so that
// the launcher shows the same picture as the window and no picture comes
// from elsewhere.
//
//   render_icon <dayspur_icon.xpm> <folder> <size>...
//
// writes <folder>/<size>.png for each size, scaled by nearest neighbour so the
// pixels stay sharp, and <folder>/scalable.svg with one square per run of
// equal pixels in a row. Light grey, the window's background colour, is
// transparent, as in the window.
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const QRgb Background = qRgb(192, 192, 192);

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "render_icon: %s\n", message.c_str());
    std::exit(1);
}

QImage Icon(const std::string& path)
{
    QImage image(QString::fromStdString(path), "XPM");
    if (image.isNull())
        Fail(path + " is not a readable text image");
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == Background)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

std::string Svg(const QImage& image)
{
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width() << "\" height=\"" << image.height()
        << "\" viewBox=\"0 0 " << image.width() << ' ' << image.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            QRgb colour = image.pixel(x, y);
            int run = 1;
            while (x + run < image.width() && image.pixel(x + run, y) == colour)
                ++run;
            if (qAlpha(colour) != 0)
                svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\""
                    << QColor(colour).name().toStdString() << "\"/>\n";
            x += run;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        Fail("usage: render_icon <dayspur_icon.xpm> <folder> <size>...");
    QImage icon = Icon(argv[1]);
    std::string folder = argv[2];
    for (int i = 3; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size <= 0)
            Fail(std::string("not a size: ") + argv[i]);
        QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        std::string path = folder + "/" + std::to_string(size) + ".png";
        if (!scaled.save(QString::fromStdString(path), "PNG"))
            Fail("cannot write " + path);
    }
    std::string path = folder + "/scalable.svg";
    std::ofstream svg(path, std::ios::binary | std::ios::trunc);
    svg << Svg(icon);
    if (!svg)
        Fail("cannot write " + path);
    return 0;
}
