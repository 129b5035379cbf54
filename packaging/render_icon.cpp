// Makes the installed icons from the program's own window icon, the 32 x 32
// text image MainIconXpm in src/window/pictures.cpp, so that the launcher shows
// the same picture as the window and no picture comes from elsewhere.
//
//   render_icon <pictures.cpp> <folder> <size>...
//
// writes <folder>/<size>.png for each size, scaled by nearest neighbour so the
// pixels stay sharp, and <folder>/scalable.svg with one square per run of
// equal pixels in a row. Light grey, the window's background colour, is
// transparent, as in the window.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const QRgb Background = qRgb(192, 192, 192);

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "render_icon: %s\n", message.c_str());
    std::exit(1);
}

// The string literals of the array named MainIconXpm, in order.
std::vector<std::string> IconLines(const std::string& sourcePath)
{
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in)
        Fail("cannot read " + sourcePath);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string source = buffer.str();

    std::size_t start = source.find("MainIconXpm[] = {");
    if (start == std::string::npos)
        Fail("no MainIconXpm in " + sourcePath);
    std::size_t end = source.find("};", start);
    std::vector<std::string> lines;
    for (std::size_t p = source.find('"', start); p < end; p = source.find('"', p + 1)) {
        std::size_t close = source.find('"', p + 1);
        std::string line = source.substr(p + 1, close - p - 1);
        if (line.find('\\') != std::string::npos)
            Fail("an escape in MainIconXpm, which this reader does not take");
        lines.push_back(line);
        p = close;
    }
    return lines;
}

QImage Icon(const std::vector<std::string>& lines)
{
    std::vector<const char*> array;
    for (const std::string& line : lines)
        array.push_back(line.c_str());
    QImage image(array.data());
    if (image.isNull())
        Fail("MainIconXpm is not a readable text image");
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
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width() << "\" height=\""
        << image.height() << "\" viewBox=\"0 0 " << image.width() << ' ' << image.height()
        << "\" shape-rendering=\"crispEdges\">\n";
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
        Fail("usage: render_icon <pictures.cpp> <folder> <size>...");
    QImage icon = Icon(IconLines(argv[1]));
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
