#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxFormatText;
class TKxToolNavigator;
class TLabelDBComboBox;
class TLabelDBEdit;

// The columns of one kind of line of a layout: the grid of the kind's
// columns, their navigator (usable while the layout is being edited) and the
// edits of one column, each checked as it is left and all of them on saving.
class TmanLayoutEDILine final : public QWidget {
    Q_OBJECT
public:
    TmanLayoutEDILine(TKxFormatText* formato, TKxDataSet* mestre, QWidget* parent = nullptr);
    ~TmanLayoutEDILine() override;

    QString Linha() const { return m_linha; }
    // Shows the columns of that kind, from the first.
    void SetLinha(const QString& codigo);
    int TipoEDI() const { return m_tipoEDI; }
    // The macros of the type become the content's choices.
    void SetTipoEDI(int tipo);
    QStringList Macros() const { return m_macros; }
    // The column edits on (the grid off), or the reverse.
    void SetEdicao(bool flag);
    // The checks of the control left, all of them with a null sender; false
    // after showing the failure.
    // Without recusa, what the checks work out goes back to the row and
    // nothing is refused.
    bool ValidaDados(QWidget* sender = nullptr, bool recusa = true);

    TKxDbGrid* grdColunas;
    TKxToolNavigator* navColunas;
    QGroupBox* pnlEdicao;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* Inicio;
    TLabelDBEdit* Fim;
    TLabelDBEdit* Tamanho;
    TLabelDBComboBox* Formato;
    TLabelDBEdit* Decimal;
    TLabelDBEdit* Conteudo;
    QComboBox* cmbMacros;

private:
    void BeforeManagerRec(int operation, bool& trap);
    void AfterManagerRec(int operation, bool erroTrans);
    void FormatoChange();

    TKxFormatText* m_formato;
    TKxClientDataSet* m_colunas;
    TKxDataSource* m_dsColunas;
    QString m_linha = QStringLiteral("0");
    int m_tipoEDI = 0;
    QStringList m_macros;
};
