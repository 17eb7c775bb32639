#pragma once

#include "kxboundedit.h"
#include "kxdbedit.h"
#include "manlocatesearch.h"

#include <QMenu>
#include <QToolButton>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;

class TKxConnection;
class TKxDataSet;
class TKxDataSource;
class TKxLocateWatchLink;

// The edit of every foreign key: the user types a code, or a description in
// the sub-edit beside it; F11 opens the search form and Ctrl+F11 the table's
// own register screen in capture mode. The rows already found stay in a cache,
// which also hands the screens the other columns of the chosen row.
// Typed codes and descriptions reach the server as bound parameters;
// LocateWhere is the screen's own condition.
class TKxLocateCode : public TKxDBEdit {
    Q_OBJECT
public:
    explicit TKxLocateCode(QWidget* parent = nullptr);
    ~TKxLocateCode() override;

    QString LocateTable;
    QString LocateListFields;
    QString LocateKeyFieldAlias = QStringLiteral("Codigo");
    bool LocateWhereActiveInCad = true;
    QString LocateVirtualField;
    QString LocateColumnGrid;
    bool LocateShowButtonSearch() const { return m_showButtonSearch; }
    void SetLocateShowButtonSearch(bool value);
    std::function<void(QObject*)> BeforeSearch;
    std::function<void(QObject*)> AfterSetField;

    QString LocateSearchFields() const { return m_searchFields; }
    void SetLocateSearchFields(const QString& value);
    QString LocateDisplayField() const;
    void SetLocateDisplayField(const QString& value) { m_displayField = value; }
    // The given key column, else "PK_" + the bound column after its "FK_".
    QString LocateKeyField() const;
    void SetLocateKeyField(const QString& value);
    QString LocateWhere() const { return m_where; }
    // A different condition empties the cache and looks the bound value up again.
    void SetLocateWhere(const QString& value);
    QAction* GetLocateAction() const;
    void SetLocateAction(QAction* value);
    int WidthSubEdit() const;
    void SetWidthSubEdit(int value);
    QColor SearchEditColor() const;
    void SetSearchEditColor(const QColor& value);
    QFont SearchEditFont() const;
    void SetSearchEditFont(const QFont& value);

    TKXBoundEdit* SubEdit() const { return m_subEdit; }
    QToolButton* ButtonSearch() const { return m_button; }
    QMenu* PopupMenu() const { return m_menu; }

    // Column of the row of the bound value (from the cache); throws when the cache lacks it.
    TKxField* FieldByName(const QString& name) const;
    // Looks a key up (cache, then table) without touching the bound field or the sub-edit.
    bool LocalizaValor(const QVariant& value);
    // Looks the bound value up and refreshes the sub-edit.
    bool Localiza();
    bool Encontrado() const;
    TKxClientDataSet* GetDataSet() const { return m_cache.get(); }
    // Prepares the cache and, with LocateVirtualField, rebinds the edit to the
    // auxiliary data set of the virtual column.
    void AbreCache();
    void LimpaCache();

    // With LocateVirtualField: the data set whose key column is watched
    // (by default the one of the data source the edit was bound to).
    void SetDataSetOriginal(TKxClientDataSet* dataSet);
    TKxClientDataSet* DataSetOriginal() const;
    // The column of the original data set that stores the key.
    QString CampoOriginal() const { return m_origField; }
    // The one-column data set the edit shows while LocateVirtualField is in use.
    TKxClientDataSet* DataSetVirtual() const { return m_auxDataSet.get(); }

    // The drop-down button's quick search popup, right under the edit.
    TmanLocateSearch* AbrePesquisaRapida();
    TmanLocateSearch* PesquisaRapida() const { return m_popup.data(); }
    // The statement of the quick search popup.
    QString PesquisaRapidaSql() const;
    // A row picked in the popup: its key into the bound field.
    void PesquisaRapidaEscolhida(const QString& key);

    // The description typed in the sub-edit (fromF11: the quick search,
    // which always opens the search form with an empty text).
    void BuscaDescricao(bool fromF11);
    // "Consulta Rápida" (F11).
    void ConsultaRapida() { BuscaDescricao(true); }
    // "Consulta Cadastro" (Ctrl+F11): the register screen in capture mode.
    void ConsultaCadastro();
    // Writes a value into the bound field (starting an edit when allowed).
    void SetValorCampo(const QVariant& value);

    // The key a register screen hands back in capture mode; Null when none.
    static void SetValorRetorno(const QVariant& value);
    static QVariant ValorRetornoCadastro();

    // What the register screen opened by Ctrl+F11 takes as its search
    // condition: LocateWhere when LocateWhereActiveInCad, else nothing.
    QString LocateWhereCadastro() const { return LocateWhereActiveInCad ? m_where : QString(); }

    // The connection of the bound data set, else the default one.
    TKxConnection* LookupConnection() const;
    // The statement of the cache, without condition.
    QString SelectSql() const;

protected:
    void DataChange() override;
    bool LimitaAoTamanho() const override { return false; }
    void UpdateData() override;
    void BeforeExit() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TKXBoundEdit;
    friend class TKxLocateWatchLink;
    void CheckProperties() const;
    // What a typed text that finds nothing is told: the screen's own message, else a plain one.
    QString MensagemNaoEncontrado(const QString& typed) const;
    // Looks a value up in the given column (empty: the key or the virtual column).
    bool LocalizaPor(const QVariant& value, const QString& column = QString());
    void PreparaCache();
    void Religa();
    // The original record changed (field given, or nullptr for the whole record).
    void OriginalMudou(TKxField* field);
    void AtualizaVirtual();
    // Writes the key of the current virtual value into the original column.
    void EscreveChaveOriginal();
    bool UsaVirtual() const { return !LocateVirtualField.trimmed().isEmpty(); }
    void AtualizaDescricao(bool found);
    bool BuscaDescricaoCache(const QString& text);
    int BuscaDescricaoTabela(const QString& text);
    void AppendToCache(TKxDataSet* query);
    void RunExitHandling();
    void PlaceSubControls();
    void FollowState();
    QString ColumnTitles() const;
    QString KeyOrVirtualColumn() const;
    QStringList SearchFieldList() const;

    std::unique_ptr<TKxClientDataSet> m_cache;
    // One row of nulls with the cache's columns: what FieldByName reads while
    // the bound value is not found, so that no other row's values leak out.
    std::unique_ptr<TKxClientDataSet> m_emptyRow;
    bool m_found = false;
    QPointer<TKXBoundEdit> m_subEdit;
    QPointer<QToolButton> m_button;
    QPointer<QMenu> m_menu;
    QAction* m_actRapida = nullptr;
    QAction* m_actCadastro = nullptr;
    QString m_searchFields;
    QString m_displayField;
    QString m_keyField;
    QString m_where;
    bool m_showButtonSearch = false;
    bool m_looking = false;
    QPointer<TKxConnection> m_cacheConnection;

    // The virtual column: the edit shows m_auxDataSet while the design-time
    // data source and column are kept and watched through m_watchLink.
    std::unique_ptr<TKxClientDataSet> m_auxDataSet;
    std::unique_ptr<TKxDataSource> m_auxSource;
    std::unique_ptr<TKxDataSource> m_watchSource;
    std::unique_ptr<TKxLocateWatchLink> m_watchLink;
    QPointer<TKxDataSource> m_origSource;
    QString m_origField;
    bool m_religado = false;
    bool m_religando = false;
    bool m_escrevendoChave = false;
    QPointer<TmanLocateSearch> m_popup;
};
