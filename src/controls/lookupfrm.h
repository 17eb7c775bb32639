#pragma once

#include "kxsearchsql.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QWidget;
class QButtonGroup;
class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxEditNum;
class TKxConnection;
class TLookUpForm;

// A group of exclusive choices with a caption, as the filter panel shows them.
class TLookUpRadioGroup;

// The one generic search form: runs the search button's SELECT with a filter
// built from the user's choices, shows the result in a grid, sorts, totals,
// exports to HTML, keeps per-user grid and search settings, and builds an
// advanced filter. Created and driven only by a TLookUpForm, as a modal
// window or embedded in a panel.
class TLookUpFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLookUpFrm(TLookUpForm* button, QWidget* parent = nullptr);
    ~TLookUpFrm() override;

    TLookUpForm* Button() const { return m_button; }

    // --- controls, in the layout's order; all inside Content, which moves
    // into the button's parent when the form is embedded
    QWidget* Content = nullptr;
    QWidget* pnlFilters = nullptr;
    QComboBox* cbField = nullptr;
    QComboBox* cbSort = nullptr;
    QLabel* Label1 = nullptr;
    TLookUpRadioGroup* RadioStr = nullptr;
    TLookUpRadioGroup* RadioNum = nullptr;
    TKxEdit* Edit1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnTotalizador = nullptr;
    TKxDbGrid* Grid = nullptr;
    TKxDataSource* dsQuery = nullptr;
    TKxDataSet* Query = nullptr;
    QWidget* pnlNavigator = nullptr;
    QWidget* pnlSelec = nullptr;
    QPushButton* btnSelAll = nullptr;
    QPushButton* btnUnsel = nullptr;
    TKxEditNum* EdtMaxReg = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

    // --- state
    bool Embutido = false;
    bool Pronto = false;
    bool ModoAvancado = false;
    QVector<TKxSqlColumn> ColunasSql;
    QVector<TKxValueCaption> LegendasValores;
    QString CampoTotal;
    QString ValorRetorno;
    // The settings name (the screen's) and user; no files without a name.
    QString ConfigName;
    QString ConfigUser;
    // The advanced filter of this form (held per form, not program-wide).
    TKxSqlCondition AdvancedFilter;
    QVector<TKxAdvancedRow> AdvancedRows;

    // --- operations used by the button
    void PreparaEstrutura();
    void DesenhaFiltros();
    void RetornaValor();
    void FormShow();
    // The search (Button1); advanced: started by the advanced filter.
    void Search(bool advanced = false);
    // The statement the next search runs, with its parameters (for the trace and tests).
    QString BuildSearchSql(TKxSqlCondition* condition = nullptr, bool advanced = false);

    // --- handlers
    void cbFieldChange();
    void cbSortChange();
    void Edit1Change();
    void GridTitleClick(int column);
    void GridDblClick();
    void btnSelAllClick();
    void btnUnselClick();
    void btnTotalizadorClick();
    void PrepareDisplayLables();
    // The advanced filter dialog ("Avançada"); answers whether a search ran.
    bool Button2Click();
    // The dialog's steps without the dialog: the refusal of an entry, or "" when added.
    QString AdicionarAvancada(const QString& column, const QString& comparison, const QString& content,
                              const QString& operador);
    // Runs the advanced filter over AdvancedRows (saving the ".pes" with a settings name).
    void FiltrarAvancada();
    void ApagarGradeAvancada();

    // The searchable visible result columns, in cbField order.
    QVector<TKxSearchColumn> SearchColumns() const;
    TKxSearchColumn SearchColumn(const QString& name) const;
    // What the filter panel shows for a column: its title (the screen's, else
    // the dictionary's caption), else its name.
    QString LegendaDaColuna(const QString& name) const;
    // The column name behind the chosen entry of cbField or cbSort.
    static QString NomeDoCampo(const QComboBox* combo);

    // --- settings files (only with a settings name)
    // The folder of the settings files: "Confs" beside the program when there
    // and writable, else in the user's data folder.
    static QString PastaConfig();
    // Tests point the folder elsewhere.
    static void SetPastaConfig(const QString& folder);
    // Path of a settings file: the name and user made safe for a file name.
    QString ConfigPath(const QString& extension) const;
    void SaveGrd();
    bool LoadGrd();
    void SaveIni();
    void ReadIni();
    // Builds the grid's popup menu (after the first search, with a settings name).
    void BuildPopupMenu();
    QMenu* PopupMenu() const { return m_popup; }
    void RestaurarPadrao();
    // Writes the grid as an HTML table.
    bool ExportHtml(const QString& fileName);
    QString GridHtml() const;
    // The HTML file name is asked through this; tests replace it.
    static std::function<QString(QWidget*)> AskHtmlFileName;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void RebuildGridColumns();
    void SortLocally();
    void UpdateButton1Caption();
    void RecolorTitles();
    bool HasValue() const;
    QString CurrentValueText() const;
    void DataChanged();
    QString ValueOfCaption(const QString& column, const QString& caption) const;

    TLookUpForm* m_button;
    QPointer<QWidget> m_content;
    QMenu* m_popup = nullptr;
    bool m_firstSearchDone = false;
    bool m_shown = false;
    QString m_lastSearchColumn;
};

class TLookUpRadioGroup : public QWidget {
    Q_OBJECT
public:
    TLookUpRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString ItemCaption() const;
    QStringList Items;
    std::function<void()> OnClick;

private:
    QButtonGroup* m_group;
    QGroupBox* m_box;
};
