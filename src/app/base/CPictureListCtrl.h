// The list with thumbnails of the geotagging window's photo and URL lists and of the mark window's
// mark and icon lists: text cells by row and column, and an image list whose pictures stay when
// rows go (a row names its picture by index).
// Photo rows also carry their PhotoRow, from which their cells are made, so the cells and the
// values never disagree.
#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "geotag/PhotoRow.h"

class CPictureListCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CPictureListCtrl(QWidget* parent = nullptr);
  ~CPictureListCtrl() override;

  // The twelve photo columns with their widths; image list of 75 x 75 pictures.
  void SetupPhotoColumns();
  // The mark window's lists, titled in its language: five columns (icon number, latitude,
  // longitude, altitude, name) or the one column of the icon numbers; row images of cx x cy.
  void SetupMarkColumns(int cx, int cy);
  void SetupIconColumn(int cx, int cy);
  void SetColumnTitles(const QStringList& titles);
  // Keeps room for this many text rows, the column titles and the scroll bar in the font of the
  // moment, so a language whose font has taller lines grows the window instead of cutting rows.
  void SetShownTextRows(int rows);
  int TextRowHeight() const;
  QSize minimumSizeHint() const override;

  // A thumbnail: the picture scaled into a white box of side 75 (or w x h) with a grey frame,
  // centred along its shorter side; decoded at the small size. Null when it is no picture.
  static QPixmap MakeThumbnail(const QString& path);
  static QPixmap MakeSizedThumbnail(const QString& path, int width, int height);
  // The same picture as an image, which a long step's worker may make (a pixmap is made on the
  // window thread only).
  static QImage MakeThumbnailImage(const QString& path);
  static QImage MakeSizedThumbnailImage(const QString& path, int width, int height);

  // The image list: pictures in the order added; AddImage returns the picture's index.
  int AddImage(const QPixmap& picture);
  int ImageCount() const { return static_cast<int>(m_images.size()); }
  const QPixmap& Image(int index) const { return m_images[index]; }

  int RowCount() const { return topLevelItemCount(); }
  QString ItemText(int row, int column) const;
  // Selected rows, top to bottom; -1 when none is selected.
  std::vector<int> SelectedRows() const;
  int FirstSelectedRow() const;
  void SelectOnly(int row);
  void DeleteRow(int row);
  void DeleteAllRows();

  // Photo rows: the row's values and the cells made from them in the unit the list shows.
  int AppendPhotoRow(const PhotoRow& row, int imageIndex = -1);
  PhotoRow* Photo(int row);
  const PhotoRow* Photo(int row) const;
  void RefreshPhotoRow(int row);
  // The unit of the altitude cells; changing it remakes every altitude cell (nothing is lost:
  // the rows keep metres).
  bool ShownImperial() const { return m_shownImperial; }
  void SetShownImperial(bool imperial);

 signals:
  void FocusIn();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QList<QPixmap> m_images;
  bool m_shownImperial = false;
  int m_shownTextRows = 0;
};
