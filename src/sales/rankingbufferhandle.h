#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKxDataSet;
struct TSqlComando;

// The sales rankings held in memory: runs a ranking statement, labels and
// hides its columns, merges the branches of one client company when asked,
// orders each group by value from the highest down, numbers the positions and
// cuts every group to the positions asked for. Nothing is written back.
class TRankingBufferHandle final {
public:
    // What tells the row of Dados at hand which group it belongs to.
    using TChave = std::function<QString(TKxDataSet* dados)>;

    TRankingBufferHandle();
    ~TRankingBufferHandle();
    TRankingBufferHandle(const TRankingBufferHandle&) = delete;
    TRankingBufferHandle& operator=(const TRankingBufferHandle&) = delete;

    TKxDataSet* GetDados() const { return m_dados.get(); }

    // The title of a kind 0..13; `atual` comes back for any other kind.
    static QString TituloRelatorio(int tipo, const QString& atual = QString());

    // Group keys of the current row.
    static QString ChaveVendedor(TKxDataSet* dados);
    static QString ChaveVendedorCliente(TKxDataSet* dados);
    static QString ChaveVazia(TKxDataSet* dados);
    static QString ChaveVendedorCNPJ(TKxDataSet* dados);
    static QString ChaveCNPJ(TKxDataSet* dados);

    // Kinds 0 and 1 (kind 1 with consolidar).
    void RankingClienteRepresentante(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                     const QDate& dataFinal, int vendedor, int posicoes, bool consolidar);
    void RankingProdutoCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                               const QDate& dataFinal, int vendedor, int cliente, const QString& produto,
                               int posicoes);
    void RankingPersonagemCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                  const QDate& dataFinal, int vendedor, int cliente, int posicoes);
    void RankingRepresentantePersonagem(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                        const QDate& dataFinal, int vendedor, int posicoes);
    void RankingGeralPersonagem(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                const QDate& dataFinal, int personagem, int posicoes);
    void RankingGeralProduto(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                             const QDate& dataFinal, const QString& produto, int posicoes);
    void RankingGeralRamoAtividade(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                   const QDate& dataFinal, int ramoAtividade, int posicoes);
    void RankingRepresentanteRamoAtividade(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                           const QDate& dataFinal, int vendedor, int ramoAtividade, int posicoes);
    void RankingGeralCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                             const QDate& dataFinal, int posicoes, bool consolidar);
    void RankingRepresentanteCidade(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                    const QDate& dataFinal, int vendedor, const QString& uf, int municipio,
                                    int posicoes);
    void RankingRepresentanteCidadeCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                           const QDate& dataFinal, int vendedor, int cliente, const QString& uf,
                                           int municipio, int posicoes);
    void ListagemClientes(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                          const QDate& dataFinal, int vendedor, const QString& uf, int municipio);
    void ProdutoXCliente(const QString& empresas, const QDate& dataInicial, const QDate& dataFinal,
                         const QString& produto, const QString& uf, int municipio);

    // Merges the rows of equal key (rows ordered by camposOrdem, "CodVend,CPF")
    // into the first one, summing Valor. A client without a company tax number
    // has no root to share and stays a row of its own.
    void ConsolidaCNPJ(const QString& camposOrdem, const TChave& chave);
    // Writes "1º", "2º"... per group in the current order (when there is a
    // Posicao column) and drops the rows past `posicoes` (0 or less: none).
    void NumeraPosicoes(int posicoes, const TChave& chave);

    // The wait box, installed by the screens; headless runs show nothing.
    struct TEspera {
        std::function<void(const QString& texto, int maximo)> Mostra;
        std::function<void()> Passo;
        std::function<void()> Esconde;
    };
    static TEspera Espera;

private:
    struct TRotulo {
        TRotulo(const char* campo, const QString& titulo, bool oculto = false, const QString& mascara = QString())
            : Campo(campo), Titulo(titulo), Oculto(oculto), Mascara(mascara)
        {
        }
        const char* Campo;
        QString Titulo;
        bool Oculto;
        QString Mascara;
    };
    void Executa(const TSqlComando& comando);
    void Rotula(const QVector<TRotulo>& rotulos);
    // Orders the rows by the fields, all ascending but Valor, which goes from
    // the highest down.
    void OrdenaDescPorValor(const QStringList& campos);
    void Ranqueia(const QStringList& ordem, int posicoes, const TChave& chave);

    std::unique_ptr<TKxDataSet> m_dados;
};
