#pragma once
// The client's pictures, drawn at run time so that they stay sharp at any
// scale and need no image files: the login logo, the home page's image
// buttons and its divider line.
#include <QPixmap>
#include <QString>

namespace jxc {

enum class HomeArt { StockOut, OutQuery, InQuery, Projects };

QPixmap LogoPixmap(int width, int height);
QPixmap HomeButtonPixmap(HomeArt art, const QString& caption, int side);
QPixmap DividerPixmap(int width, int height);
// SimSun where installed, else the CJK fonts of the system.
QStringList ChineseFontFamilies();

}  // namespace jxc
