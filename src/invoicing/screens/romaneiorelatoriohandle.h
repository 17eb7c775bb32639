#pragma once

#include "kxprint.h"
#include "kxvalues.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The fixed printout of shipping manifests on an A4 landscape character grid:
// each manifest on its own sheets, with the company header, the recipients of
// its notes, one line per note item and a footer with the carrier, the
// vehicle, the totals and a box for the carrier's stamp and signature.
class TRomaneioRelatorioHandle : public TKxPrint {
public:
    TRomaneioRelatorioHandle();
    ~TRomaneioRelatorioHandle() override;

    // The keys of the manifests to print, in printing order.
    QStringList Romaneios;

protected:
    void PrintReport() override;

private:
    // A memory table: rows of values by field name (lower case), texts cut to
    // their field's size.
    struct TTabela {
        struct TCampo {
            QString Nome;
            int Tamanho;  // 0: integer, date or decimal, kept as it came
        };
        QVector<TCampo> Campos;
        QVector<QHash<QString, QVariant>> Linhas;
        void Adiciona(const QVector<QVariant>& valores);
        bool Contem(const QString& campo, const QVariant& valor) const;
    };

    void ImprimeRomaneios();
    void CarregaEmpresa();
    void CarregaClientes();
    void CarregaProdutos();
    void CarregaTransportadora();
    bool QuebraPagina(bool forcar = false);
    void ImprimeCabecalho();
    void ImprimeCabecalhoClientes();
    void ImprimeCabecalhoProdutos();
    void ImprimeCliente(const QHash<QString, QVariant>& cliente);
    void ImprimeProduto(const QHash<QString, QVariant>& produto);
    void ImprimeRodape();
    void Regua(int linha);

    qint64 m_romaneio = 0;
    int m_linha = 0;
    int m_folha = 0;
    TKxDecimal m_quantidade;
    TKxDecimal m_pesoBruto;
    TKxDecimal m_pesoLiquido;
    TTabela m_empresa;
    TTabela m_clientes;
    TTabela m_produtos;
    TTabela m_transportadora;
};
