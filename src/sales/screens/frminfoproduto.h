#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TProduto;

// "Informações do Produto": where a product's stock is and how much is free,
// its prices in every table, its free lots, its equivalents and the stock
// held by third parties.
class TFrmInfoProduto final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInfoProduto(QWidget* parent = nullptr);
    ~TFrmInfoProduto() override;

    static void Executa(const QString& produto);
    void CarregaProduto(const QString& produto);
    QString Produto() const { return m_produto; }

    // "Vlr. Desconto" of the current price row.
    QString TextoValorDesconto() const;
    void tsLotesShow();
    // Opens a second window of the same kind for the selected equivalent.
    void btnInfoProdClick();
    // Shows the second window (modally unless replaced, for tests).
    std::function<void(TFrmInfoProduto* segunda)> AbreEquivalente;

    QLineEdit* descricao = nullptr;
    QLineEdit* codigoalternativo = nullptr;
    QTabWidget* pgc = nullptr;
    TKxDbGrid* gdLocais = nullptr;
    TKxDbGrid* gdPrecos = nullptr;
    TKxDbGrid* gdLotesDisponiveis = nullptr;
    TKxDbGrid* gdEquivalentes = nullptr;
    TKxDbGrid* gdTerceiros = nullptr;
    QPushButton* btnInfoProd = nullptr;

    TKxDataSet* Locais() const { return m_locais.get(); }
    TKxDataSet* Precos() const { return m_precos.get(); }
    TKxDataSet* Lotes() const { return m_lotes.get(); }
    TKxDataSet* Equivalentes() const { return m_equivalentes.get(); }
    TKxDataSet* Terceiros() const { return m_terceiros.get(); }

private:
    void CalculaSaldos();

    QString m_produto;
    std::unique_ptr<TKxDataSet> m_locais;
    std::unique_ptr<TKxDataSet> m_precos;
    std::unique_ptr<TKxDataSet> m_lotes;
    std::unique_ptr<TKxDataSet> m_equivalentes;
    std::unique_ptr<TKxDataSet> m_terceiros;
    TKxDataSource* m_dsLocais = nullptr;
    TKxDataSource* m_dsPrecos = nullptr;
    TKxDataSource* m_dsLotes = nullptr;
    TKxDataSource* m_dsEquivalentes = nullptr;
    TKxDataSource* m_dsTerceiros = nullptr;
};
