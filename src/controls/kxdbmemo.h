/*
 * Declares the data-aware memo, which is also an exit control; its data source, field name and
 * read-only flag are passed straight through to the field data link it owns.
 */
#pragma once

#include "kxcaptioned.h"
#include "kxfielddatalink.h"

#include <QPlainTextEdit>
#include <memory>

class TKxDataSource;
class TKxField;

// Captioned memo bound to one field. Enter makes a new line here.
class TKxDBMemo : public QPlainTextEdit, public TKxExitControl {
    Q_OBJECT
    KX_CAPTIONED_PROPERTIES
public:
    explicit TKxDBMemo(QWidget* parent = nullptr);
    ~TKxDBMemo() override;

    TKxDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TKxDataSource* value) { m_link->SetDataSource(value); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& value) { m_link->SetFieldName(value); }
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool value) { m_link->SetReadOnly(value); }
    TKxField* GetField() const { return m_link->Field(); }

    bool KxKeepsEnter() const override { return true; }
    // Invokable, so it can be called by name through Qt's meta-object system.
    Q_INVOKABLE void LinkClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void DoEnter() override;
    void DoLeave() override;
    void BeforeExit() override;

private:
    std::unique_ptr<TKxFieldDataLink> m_link;
    // Set while the field's text is loaded into the editor, so that the load is not taken for a
    // user edit.
    bool m_settingText = false;
};
