#pragma once

#include "grfrmpadrao.h"
#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TEtiquetaData;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Tipo de Etiqueta": which kind of party or products a new configuration is for.
class TFrmTipoEtiqueta final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmTipoEtiqueta(QWidget* parent = nullptr);
    // The chosen type; empty when cancelled.
    static QString Escolhe();
    QComboBox* cbTipoEtiqueta;
};

// "Configura Dados da Etiqueta": the model, the printed fields in order
// (compound ones joined by "+"), their captions and the bar-code symbology.
class TFrmEtiquetaData final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmEtiquetaData(QWidget* parent = nullptr);
    ~TFrmEtiquetaData() override;

    static void Edita(const QString& chave, const QString& modo, const QString& tipo);

    void Prepara(const QString& chave, const QString& modo, const QString& tipo);
    void CarregaDados();
    void Move(bool paraSelecionados, bool todos);
    void SpeedButton1Click();  // up
    void SpeedButton4Click();  // down
    void SpeedButton5Click();  // "+"
    void SpeedButton6Click();  // ">"
    void SpeedButton7Click();  // "X"
    void lbColunasSelecionadoClick();
    void KxEditLabelExit();
    void spEtiquetaLayOutClick();
    void Grava();
    TEtiquetaData* Dados() const { return m_dados.get(); }

    QComboBox* KxCBModeloEtiqueta;
    QListWidget* lbColunasDisponivel;
    QListWidget* lbColunasSelecionado;
    QLineEdit* EditAgrupaColuna;
    QLineEdit* KxEditLabel;
    QComboBox* kxcbTipoBarra;
    QPushButton* SpeedButton2;  // &Gravar
    QPushButton* SpeedButton3;  // &Cancelar

private:
    static QStringList Itens(const QListWidget* lista);
    static void Preenche(QListWidget* lista, const QStringList& itens);

    std::unique_ptr<TEtiquetaData> m_dados;
    QString m_modo;
    QString m_tipo;
    QString m_legendaDe;  // the printed entry whose caption the box holds
};

// "Assistente de Cadastro de Dados de Etiqueta": the label data
// configurations of every type, created, edited, removed and exchanged.
class TFrmEtiquetaDataNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEtiquetaDataNNF(QWidget* parent = nullptr);
    ~TFrmEtiquetaDataNNF() override;

    void AtualizaLista();
    void btNovoClick();
    void btEditarClick();
    void btExcluirClick();
    void btImportarClick();
    void btExportarClick();
    // The label type a configuration file stores; refused when it names none.
    static QString LeTipoArquivo(const QString& arquivo);
    TKxDataSet* Lista() const { return m_lista.get(); }

    // The questions the buttons ask; tests put scripted answers in their place.
    std::function<QString()> PerguntaNome;
    std::function<QString()> PerguntaNomeImportado;
    std::function<QString()> EscolheTipo;
    std::function<QString()> ArquivoImportar;
    std::function<QString(const QString& proposto)> ArquivoExportar;
    std::function<void(const QString& chave, const QString& modo, const QString& tipo)> Edita;

    TKxDbGrid* grdDados;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btImportar;
    QPushButton* btExportar;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TKxDataSet> m_lista;
    TKxDataSource* m_ds;
};
