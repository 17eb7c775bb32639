#pragma once

#include "kxedit.h"
#include "kxfielddatalink.h"

class TKxField;

// The captioned edit bound to one field. It is writable only while its data
// set is editing and the field may change; typing asks the data source to
// edit first. The steps that move a value between field and edit are virtual.
class TKxDBEditCustom : public TKxEdit {
    Q_OBJECT
public:
    explicit TKxDBEditCustom(QWidget* parent = nullptr);
    ~TKxDBEditCustom() override;

    TKxDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TKxDataSource* value);
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool value) { m_link->SetReadOnly(value); }
    // The bound field, or nullptr.
    TKxField* GetField() const { return m_link->Field(); }
    TKxFieldDataLink* DataLink() const { return m_link.get(); }

    // The field's text as the user edits it (no thousands, no symbol).
    static QString FieldEditText(const TKxField* field);

protected:
    // Field to edit, on every change of the bound field or record.
    virtual void DataChange();
    // Edit to field: the mask checked, then the field's text set.
    virtual void UpdateData();
    virtual void EditingChange();
    // Whether the field takes this typed character.
    virtual bool IsValidChar(QChar c) const;
    // Whether typing stops at the size of a text field. An edit where a text
    // is typed to be looked up keeps it whole, to say what was not found.
    virtual bool LimitaAoTamanho() const { return true; }

    bool Focused() const { return m_focused; }
    void SetFocused(bool value);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void BeforeExit() override;
    void ExitRefused() override;
    void DoLeave() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void MascaraChanged() override;

private:
    void ResetMaxLength();

    std::unique_ptr<TKxFieldDataLink> m_link;
    bool m_focused = false;
    bool m_settingText = false;
};
