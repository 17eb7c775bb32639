#pragma once

#include "grfrmpadraowizard.h"
#include "relatoriodocumento.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class TInventarioHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;

// "Modelo P3 - Controle da Produção e do Estoque": the period's stock
// movements per product of a product range or of inventory groups, shown and
// printed as the production and stock control book.
class TFrmModeloP3NNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmModeloP3NNF(QWidget* parent = nullptr);
    ~TFrmModeloP3NNF() override;

    TKxEdit* DtInicial;
    TKxEdit* DtFinal;
    QDateEdit* DataInicial;
    QDateEdit* DataFinal;
    QRadioButton* rbProdutos;
    QRadioButton* rbgruposinventario;
    QCheckBox* CheckBox1;
    QPushButton* SpeedButton1;
    QWidget* tsOpcoes;
    TKxLocateCode* ProdutoInicial;
    TKxLocateCode* ProdutoFinal;
    TKxDbGrid* bdggrupoinventario;
    QPushButton* marcartodos;
    QWidget* tsEntradas;
    TKxDbGrid* bdbgEntrada;
    QPushButton* KxButton1;

    TInventarioHandle* Handle() const { return m_handle.get(); }
    TKxClientDataSet* Opcoes() const { return m_opcoes.get(); }
    // The chosen inventory-group keys, "," separated.
    QString Grupos() const { return m_grupos; }

    void MarcarTodos();
    void ImprimirMovimentacao();

    // Shows the laid-out book; tests put their own in its place.
    static std::function<void(const TRelatorioDocumento& documento)> Visualiza;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    static bool EmBranco(const QString& texto);
    bool DataValida(TKxEdit* edit, QDateEdit* picker, const QString& mensagem);
    void MontaOpcoes();
    QString ProdutoEscolhido(TKxLocateCode* lookup) const;

    std::unique_ptr<TInventarioHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_opcoes;
    TKxDataSource* m_dsOpcoes;
    TKxDataSource* m_dsMovimento;
    QString m_grupos;
};
