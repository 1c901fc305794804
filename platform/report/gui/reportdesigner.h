// The report designer: the design's bands as captioned strips on a page, objects inserted,
// moved, resized and deleted on a 4-pixel grid, a property editor, the tree of datasets,
// variables and functions, the script, variables and queries, page set-up, preview and undo.
#pragma once

#include "platform/report/frontend.h"
#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QRectF>

#include <functional>

class QAction;
class QGraphicsScene;
class QGraphicsView;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace vp::report {

class DesignerScene;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    /// Designs `report` in place; saving goes through `options.save` (or the file chosen with
    /// "Farklı Kaydet").
    ReportDesigner(
        Report &report, const ReportFrontEnd::DesignOptions &options, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    /// Grid of moves and sizes, in report pixels.
    static constexpr double Snap = 4;

    QGraphicsView *view() const { return m_view; }
    QTreeWidget *dataTree() const { return m_tree; }
    QTableWidget *properties() const { return m_properties; }
    QTabWidget *tabs() const { return m_tabs; }
    QPlainTextEdit *scriptEditor() const { return m_script; }
    /// The toolbar's actions by their names: insertMemo, insertLine, insertPicture, delete,
    /// pageSetup, preview, save, saveAs, undo.
    QAction *action(const QString &name) const;

    /// The selected object's name; empty when a band or nothing is selected.
    QString selectedObject() const;
    QString selectedBand() const;
    void selectObject(const QString &name);
    void selectBand(const QString &name);
    /// A new object on the selected band (or the selected object's band, or the first band),
    /// selected afterwards; its name.
    QString insertObject(ObjectKind kind, const QString &text = {});
    void deleteSelected();
    /// Sets a property of the selection as the property editor does; false for an unknown
    /// property or a value it cannot take.
    bool setProperty(const QString &property, const QString &value);
    /// Where an object is drawn, in the view's scene.
    QRectF objectSceneRect(const QString &name) const;
    bool save();
    bool saveAs();
    void undo();
    bool canUndo() const { return !m_undo.isEmpty(); }
    /// Whether the design was saved at least once.
    bool saved() const { return m_saved; }

    /// Asks a file name (caption, filter, save); the file dialog by default.
    std::function<QString(const QString &, const QString &, bool)> chooseFile;
    /// Edits a memo's text; the text editor with its field list by default.
    std::function<bool(QString &text)> editText;
    /// Edits the page set-up; the page set-up dialog by default.
    std::function<bool(Page &page)> editPage;

    // Used by the scene's items.
    void beginChange();
    void endChange(bool changed);
    void objectMoved(ReportObject *object);
    void itemSelected();
    void editObjectText(ReportObject *object);
    void dropText(const QPointF &scenePos, const QString &text);
    Report &report() { return m_report; }

private:
    void rebuild();
    void rebuild(const QString &keepObject);
    /// Puts the design back as the XML has it.
    void restore(const QByteArray &xml);
    void fillTree();
    void fillProperties();
    void fillTables();
    void pageSetup();
    void pushUndo();
    Band *bandAt(const QPointF &scenePos) const;
    Band *targetBand() const;
    ReportObject *selected() const;

    Report &m_report;
    ReportFrontEnd::DesignOptions m_options;
    QList<QByteArray> m_undo;
    bool m_saved = false;
    bool m_filling = false;
    QString m_currentBand;
    QTabWidget *m_tabs = nullptr;
    DesignerScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_properties = nullptr;
    QPlainTextEdit *m_script = nullptr;
    QTableWidget *m_variables = nullptr;
    QTableWidget *m_queries = nullptr;
    QList<QAction *> m_actions;
};

} // namespace vp::report
