#pragma once

#include "formpadraosql.h"
#include "linhaslayoutedi.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QTableWidget;
class TKxDataSet;
class TKxDataSource;
class TKxFormatText;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TLookUpForm;
class TmanLayoutEDILine;

// The layouts of the exchange files ("Editor de Layout de EDI"): the file's
// general information, its kinds of line and for each kind its columns, and
// the code tables, kept as one definition text in the layout row. The
// definition can be saved to and read from a ".lay" file. A profile opening it
// may preset the type, the purpose and an identifier (its bank number), which
// new layouts take and by which the search lists.
class TmanLayOutEDI : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanLayOutEDI(QWidget* parent = nullptr);
    ~TmanLayOutEDI() override;

    // --- presets, before showing
    void SetTipoEDI(int tipo) { m_tipoPreset = tipo; }
    void SetObjetivo(const QString& objetivo) { m_objetivoPreset = objetivo; }
    void SetIdentificador(int identificador);
    void SetTituloIdentificador(const QString& titulo);
    void SetValorAuxiliar(int valor) { m_valorAuxiliar = valor; }

    TKxFormatText* Formato() const { return m_formato.get(); }
    const TLinhasLayoutEDI& GradeLinhas() const { return m_linhas; }
    bool Edicao() const { return m_edicao; }
    QString ChaveEscolhida() const;

    // The definition into the editor (an empty text empties it).
    void CarregaDefinicao(const QString& texto);
    // The editor's definition into the layout row.
    void GravaDefinicao();
    // The ".lay" file behind the two navigator buttons.
    void SalvaLayoutEm(const QString& caminho);
    void CarregaLayoutDe(const QString& caminho);
    void btSaveLayoutClick();
    void btLoadLayoutClick();
    void LineListChange();
    void pgcLinhasChange();
    void SetEdicao(bool flag);

    TKxDataSet* qEDILayout;
    TLookUpForm* LookUpForm1;
    QGroupBox* pnlCampos;
    TLabelDBEdit* PK_EDILayout;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* versao;
    TLabelDBEdit* dtConfeccao;
    TLabelDBComboBox* Objetivo;
    TLabelDBLookupCmb* FK_EDITipo;
    TLabelDBEdit* IDForCliInfo;
    QTabWidget* pgcLinhas;
    QWidget* tsLinha;
    QWidget* tsInfoGeral;
    QWidget* tsTabelas;
    QComboBox* LineList;
    TmanLayoutEDILine* fraColunas;
    TLabelDBEdit* TamLinha;
    TLabelDBComboBox* FormatoData;
    TLabelDBComboBox* FormatoHora;
    QTableWidget* sg;
    TLabelDBEdit* FormatoNomArq;
    TLabelDBEdit* ExtArq;
    TLabelDbCheckBox* ZerosEsquerda;
    TLabelDBComboBox* SeparadorDecimal;
    TLabelDBMemo* Tabelas;
    QAction* btSaveLayout;
    QAction* btLoadLayout;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    // Tests and the profiles answer the file dialogs here: the hook gets
    // true for saving and answers the path, empty for a cancel.
    static std::function<QString(bool salvar)> EscolheArquivo;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void IniciaGradeLinhas();
    void MostraGradeLinhas();
    void AtualizaLineList(int indice);
    void PreparaInfoGeral();
    void CopiaDescritivos();
    bool ValidaDados();

    std::unique_ptr<TKxFormatText> m_formato;
    TLinhasLayoutEDI m_linhas;
    TKxDataSource* m_dsInfoGeral;
    bool m_edicao = false;
    bool m_mostrado = false;
    int m_chaveGravada = 0;  // the layout saved last on the data page
    bool m_mostrandoGrade = false;
    int m_tipoPreset = 0;
    QString m_objetivoPreset;
    int m_identificador = 0;
    bool m_temIdentificador = false;
    int m_valorAuxiliar = 0;
};
