#pragma once

#include "estoqueanalisehandle.h"
#include "kxprint.h"

#include <QDateTime>
#include <QStringList>

// The CARDEX of a stock analysis on the landscape character grid: the
// synthetic listing (products by group with group and grand totals) or the
// analytic one (the ledger rows of the chosen products, each from a new page).
class TEstoqueAnalisePrintHandle : public TKxPrint {
public:
    TEstoqueAnalisePrintHandle();
    ~TEstoqueAnalisePrintHandle() override;

    const TEstoqueAnaliseHandle* Analise = nullptr;  // not owned
    int Modo = 1;                                   // 1 synthetic, 2 analytic
    bool MostrarTodos = false;
    TKxDecimal DiferencaMinima;
    QString NomeEmpresa;
    QStringList Produtos;  // analytic: the products to print, in order

    // The page being written (1 on the first).
    int Folha() const { return m_folha; }

protected:
    void PrintReport() override;

private:
    struct TTotais {
        TKxDecimal Valores[8];
        void Zera();
        void Soma(const TEstoqueAnaliseHandle::TProduto& p);
    };

    void ImprimeCabecalho();
    void ImprimeTotais();
    void ImprimeSintetico();
    void ImprimeLinhaGrupo(const TEstoqueAnaliseHandle::TProduto& p);
    void ImprimeAnalitico(const QString& produto);
    void ImprimeTituloProduto(const TEstoqueAnaliseHandle::TMovimento& m);
    void ImprimeValor(int linha, int coluna, const TKxDecimal& valor);

    int m_linha = 0;
    int m_folha = 0;
    QDateTime m_emissao;
    TTotais m_totalGrupo;
    TTotais m_totalGeral;
    TKxDecimal m_totalAnalitico;
};
