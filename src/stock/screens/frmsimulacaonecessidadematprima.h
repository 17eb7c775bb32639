#pragma once

#include "grfrmpadraowizard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TSimulacaoDeNecessidadeHandle;

// "Simulação de Necessidade de Matéria Prima.": a product, a quantity to
// produce, the stock places whose free balance counts and two options on the
// first page; the simulation's lines as a page on the second, with their
// export to a spreadsheet. The product screen opens it with its product set
// in the property "Produto".
class TFrmSimulacaoNecessidadeMatPrima final : public TGRFrmPadraoWizard {
    Q_OBJECT
    Q_PROPERTY(QString Produto READ Produto WRITE SetProduto)
public:
    Q_INVOKABLE explicit TFrmSimulacaoNecessidadeMatPrima(QWidget* parent = nullptr);
    ~TFrmSimulacaoNecessidadeMatPrima() override;

    // The product the look-up takes when the form shows.
    QString Produto() const { return m_produtoInicial; }
    void SetProduto(const QString& produto) { m_produtoInicial = produto; }

    // A new file for the result page, named after "ExplodeProd.html" with a
    // part of its own: in the program's folder when it can be written, else
    // in the user's data folder. The form removes it when it closes.
    static QString ArquivoPagina(const QString& pastaPrograma = QString(), const QString& pastaDados = QString());
    // The spreadsheet's file name, asked of the user; empty gives up.
    static std::function<QString(QWidget*)> EscolheArquivoExcel;

    TKxDataSet* Resultado() const;
    QStringList LocaisEscolhidos() const { return m_locaisEscolhidos; }
    TKxDataSet* Locais() const { return m_locais.get(); }
    QString ArquivoHtml() const { return m_arquivoHtml; }
    // The product look-up's current value.
    QString ProdutoEscolhido() const;

    void SpeedButton1Click();

    TKxLocateCode* PK_PRODUTO;
    QLineEdit* EdtQtdProduzir;
    TKxDbGrid* dbgLocEstoque;
    QCheckBox* ChkTotNivel;
    QCheckBox* CkbVisProdutoEquiv;
    QWidget* TabSheet1;
    QTextBrowser* WBrowser;
    QPushButton* SpeedButton1;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void TabSheet1Show();
    void MontaLocaisEscolhidos();

    std::unique_ptr<TSimulacaoDeNecessidadeHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_produto;
    std::unique_ptr<TKxDataSet> m_locais;
    TKxDataSource* m_dsProduto;
    TKxDataSource* m_dsLocais;
    QStringList m_locaisEscolhidos;
    QString m_produtoInicial;
    QString m_arquivoHtml;
    bool m_simulado = false;
};
