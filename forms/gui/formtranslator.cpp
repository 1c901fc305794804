/*
 * Walks the widgets of a form and either translates their texts in place or records them in the
 * dictionary. walk hands every descendant to visitObject, which reads its texts, passes copies to
 * the callbacks of a TextVisitor and writes back what the callback changed. TranslateForm supplies
 * callbacks that look a text up; CollectFormTexts supplies callbacks that store it and change
 * nothing. A list of items travels as one delimited text that is also its dictionary key, so both
 * directions have to build it with joinDelimited.
 */
#include "forms/gui/formtranslator.h"

#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "forms/translationengine.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;

namespace vp {

// The items A, B C and 5" become A,"B C","5""". An empty item is written without quotes, so a list
// of one empty item and an empty list both give an empty text.
QString joinDelimited(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        if (item.contains(u' ') || item.contains(u'"') || item.contains(u','))
            parts << u'"' + QString(item).replace(u"\""_s, u"\"\""_s) + u'"';
        else
            parts << item;
    }
    return parts.join(u',');
}

// The text A,"B, C", gives three parts: A, then B, C, then an empty one. Blanks outside quotes are
// kept, an unclosed quote takes the rest of the text with its commas, and an empty text gives one
// empty part rather than none.
QStringList splitDelimited(const QString &text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote has to be tested before a closing one. In "5""" the first of the
            // three last quotes adds a quote, the second is skipped by the extra step, and the
            // third closes the part.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                current += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no comma behind it, so it is added here even when empty.
    parts << current;
    return parts;
}

namespace {

    // Views inside a combo box are its popup: they hold no titles of their own.
    bool insideComboBox(const QObject *object)
    {
        // The search starts at the parent, so a combo box that is not itself inside another one
        // does not count.
        for (const QObject *p = object->parent(); p; p = p->parent())
            if (qobject_cast<const QComboBox *>(p))
                return true;
        return false;
    }

    /// What a walk does with each text: translate it in place, or record it.
    struct TextVisitor
    {
        // Gets a copy of the text; leaving it unchanged means that the widget is not touched.
        std::function<void(QString &caption)> caption;
        // Gets the items in their order, also an empty list when the widget has none.
        std::function<void(QStringList &items)> list;
    };

    void visitColumnTitles(QAbstractItemModel *model, const TextVisitor &visitor)
    {
        if (!model)
            return;
        for (int i = 0; i < model->columnCount(); ++i) {
            const QVariant title = model->headerData(i, Qt::Horizontal, Qt::DisplayRole);
            // A model without titles gives the column number, which is not a text of the design.
            if (title.typeId() != QMetaType::QString)
                continue;
            QString text = title.toString();
            const QString before = text;
            visitor.caption(text);
            if (text != before)
                model->setHeaderData(i, Qt::Horizontal, text, Qt::DisplayRole);
        }
    }

    void visitObject(QObject *object, const TextVisitor &visitor, bool switchOffHints)
    {
        // An action is no widget, so no cast below could match it: texts of menus stay as they
        // are.
        if (qobject_cast<QAction *>(object))
            return;
        // Each widget class has its own setter, so the caller passes it in; it runs when the
        // visitor really changed the text.
        auto withCaption = [&](const QString &current, auto apply) {
            QString text = current;
            visitor.caption(text);
            if (text != current)
                apply(text);
        };
        if (auto *w = qobject_cast<QLabel *>(object))
            withCaption(w->text(), [w](const QString &t) { w->setText(t); });
        else if (auto *w = qobject_cast<QAbstractButton *>(object))
            withCaption(w->text(), [w](const QString &t) { w->setText(t); });
        else if (auto *w = qobject_cast<QGroupBox *>(object))
            withCaption(w->title(), [w](const QString &t) { w->setTitle(t); });

        // CollectFormTexts switches this off, as it has no use for changing its instance.
        if (switchOffHints)
            if (auto *w = qobject_cast<QWidget *>(object); w && !w->toolTip().isEmpty())
                w->setToolTip(QString());

        // The visitor sees the items as one list. The bounds below hold even if it returns a list
        // of another length, and items that kept their text are not written again.
        if (auto *combo = qobject_cast<QComboBox *>(object)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            const QStringList before = items;
            visitor.list(items);
            for (int i = 0; i < qMin(items.size(), combo->count()); ++i)
                if (items.at(i) != before.at(i))
                    combo->setItemText(i, items.at(i));
        } else if (auto *bar = qobject_cast<QTabBar *>(object)) {
            QStringList items;
            for (int i = 0; i < bar->count(); ++i)
                items << bar->tabText(i);
            const QStringList before = items;
            visitor.list(items);
            for (int i = 0; i < qMin(items.size(), bar->count()); ++i)
                if (items.at(i) != before.at(i))
                    bar->setTabText(i, items.at(i));
        } else if (auto *view = qobject_cast<QTableView *>(object); view && !insideComboBox(view)) {
            visitColumnTitles(view->model(), visitor);
        } else if (auto *tree = qobject_cast<QTreeView *>(object); tree && !insideComboBox(tree)) {
            visitColumnTitles(tree->model(), visitor);
        }
    }

    // The search is recursive but leaves out the component itself, so its own window title is not
    // visited.
    void walk(QObject *component, const TextVisitor &visitor, bool switchOffHints)
    {
        const QList<QObject *> children = component->findChildren<QObject *>();
        for (QObject *child : children)
            visitObject(child, visitor, switchOffHints);
    }

} // namespace

void TranslateForm(TranslationEngine &engine, QObject *component)
{
    // Texts are looked up as they stand on the widgets: a second call on the same form uses the
    // translated texts as keys.
    if (!component || !vp::loginState().notTurkish)
        return;
    engine.module().AddSqlTrace(u"Translate Start  "_s);
    TextVisitor visitor;
    visitor.caption = [&engine](QString &caption) {
        if (caption.trimmed().isEmpty())
            return;
        QString translation;
        // A blank translation counts as none, so a widget keeps its text instead of becoming
        // empty.
        if (engine.LookupTranslation(caption, false, translation)
            && !translation.trimmed().isEmpty())
            caption = translation;
    };
    visitor.list = [&engine](QStringList &items) {
        const QString joined = joinDelimited(items);
        if (joined.isEmpty())
            return;
        QString translation;
        if (!engine.LookupTranslation(joined, false, translation)
            || translation.trimmed().isEmpty())
            return;
        const QStringList parts = splitDelimited(translation);
        // The parts are joined again before comparing, so a translation that differs from the key
        // in its quoting alone, such as "A",B against A,B, changes nothing.
        if (joinDelimited(parts) == joined)
            return;
        // With the items A, B, C and the translation X,Y the result is X, Y, C; surplus parts are
        // dropped.
        for (qsizetype i = 0; i < qMin(parts.size(), items.size()); ++i)
            items[i] = parts.at(i);
    };
    walk(component, visitor, true);
    engine.module().AddSqlTrace(u"Translate End  "_s);
}

void CollectFormTexts(TranslationEngine &engine, const std::function<QWidget *()> &create)
{
    const QString language = vp::loginState().language.trimmed();
    // A blank language is refused like TR. No return follows, so the function relies on the abort
    // call to leave it.
    if (language.isEmpty() || language.compare(u"TR"_s, Qt::CaseInsensitive) == 0)
        engine.module().AbortWithMessage(u"Lütfen Önce Bir Dil Seçiniz."_s);
    // The pointer owns the instance and frees it on every way out, also when a callback throws.
    std::unique_ptr<QWidget> instance(create());
    if (!instance)
        return;
    // The caller closes the wait form once its own work on the collected texts is done.
    const QString name = instance->objectName().isEmpty()
        ? QString::fromLatin1(instance->metaObject()->className())
        : instance->objectName();
    engine.module().ShowWaitForm(name + u" is translated now..."_s);
    TextVisitor visitor;
    visitor.caption = [&engine](QString &caption) {
        if (!caption.trimmed().isEmpty())
            engine.AddTranslation(caption, false, QString());
    };
    // The key must be joined exactly as TranslateForm joins it, or a later lookup would miss it.
    visitor.list = [&engine](QStringList &items) {
        const QString joined = joinDelimited(items);
        if (!joined.isEmpty())
            engine.AddTranslation(joined, false, QString());
    };
    walk(instance.get(), visitor, false);
}

} // namespace vp
