/*
 * Prints the commission report for a range of sellers and a period as paged text. PrintReport
 * resets the page count and runs ImprimeRelatorio. That loads and sorts the lines, looks up
 * contract instalment numbers and, for the synthetic form, consolidates them. It then walks the
 * lines printing page headings, client headings, details, client and seller totals and one
 * signature block per seller. m_linha holds the current print line and m_paginaNova a requested
 * page not yet headed; QuebraPagina and CabecalhoPagina both use these.
 */
#include "comissoesprinthandle.h"

#include "comissoesdao.h"

#include "empresa.h"
#include "grfrmmsg.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "runtimesession.h"
#include "session.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace comissoesprint {

// A page takes details up to line 56.
constexpr int kLimitePagina = 57;
const QString kValor = QStringLiteral("##,###,###0.00");
const QString kPercentual = QStringLiteral("###0.00");

QString Regua(int tamanho, QChar caractere = QLatin1Char('_'))
{
    return QString(tamanho, caractere);
}

QDate Data(TKxDataSet* dados, const char* nome)
{
    // A missing column or a null value gives an invalid date. The readers below behave the same
    // way, giving zero, an empty decimal or an empty string.
    TKxField* campo = dados->FindField(QString::fromLatin1(nome));
    return !campo || campo->IsNull() ? QDate() : campo->AsDate();
}

TKxDecimal Decimal(TKxDataSet* dados, const char* nome)
{
    TKxField* campo = dados->FindField(QString::fromLatin1(nome));
    return !campo || campo->IsNull() ? TKxDecimal() : campo->AsBCD();
}

qint64 Inteiro(TKxDataSet* dados, const char* nome)
{
    TKxField* campo = dados->FindField(QString::fromLatin1(nome));
    if (!campo || campo->IsNull())
        return 0;
    // The value is read as text, so anything that does not parse as a whole number becomes 0.
    return campo->AsString().trimmed().toLongLong();
}

QString Texto(TKxDataSet* dados, const char* nome)
{
    TKxField* campo = dados->FindField(QString::fromLatin1(nome));
    return !campo || campo->IsNull() ? QString() : campo->AsString();
}

bool NoPeriodo(const QDate& data, const QDate& inicial, const QDate& final)
{
    // Both ends count, and an invalid date is never inside the period.
    return data.isValid() && data >= inicial && data <= final;
}

// Hides the wait box however the run ends.
struct TEsconde {
    // Runs on every exit from ImprimeRelatorio, exceptions included.
    ~TEsconde() { TMessage::Hide(); }
};

}  // namespace comissoesprint


TComissoesPrintHandle::TComissoesPrintHandle() = default;

TComissoesPrintHandle::~TComissoesPrintHandle() = default;

bool TComissoesPrintHandle::DentroDoPeriodo(const TLinha& linha, const QDate& dataInicial, const QDate& dataFinal)
{
    // Kind 3 counts only lines in situation 10 whose settlement or commission base date lies in
    // the period. Kind 2 counts by issue date. Any other kind is never printed.
    switch (linha.PagtoComissao) {
    case 3:
        return linha.Situacao == 10 &&
               (comissoesprint::NoPeriodo(linha.DtLiquidacao, dataInicial, dataFinal) ||
                comissoesprint::NoPeriodo(linha.DtBasePagamentoComissao, dataInicial, dataFinal));
    case 2:
        return comissoesprint::NoPeriodo(linha.DtEmissao, dataInicial, dataFinal);
    default:
        return false;
    }
}

void TComissoesPrintHandle::Consolida(QVector<TLinha>& linhas)
{
    // Lines merge only when they are consecutive in the sorted order and match the group's first
    // line in seller, client, title and rate.
    auto chave = [](const TLinha& linha) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(linha.Vendedor)
            .arg(linha.Cliente)
            .arg(linha.PkCRec)
            .arg(linha.PercComissao.ToString());
    };
    int primeira = -1;
    QString anterior;
    for (int i = 0; i < linhas.size(); ++i) {
        TLinha& linha = linhas[i];
        // A line the selection repeats is skipped when printing: it adds nothing.
        if (i > 0 && linha.PkComissao == linhas[i - 1].PkComissao) {
            linha.Imprime = 0;
            continue;
        }
        const QString atual = chave(linha);
        // A new key starts a group whose first line is printed and carries the group's sums.
        // Example: three lines of 10, 15 and 5 under one key leave the first with ValorComissao 30
        // and the other two with Imprime 0.
        if (primeira < 0 || atual != anterior) {
            primeira = i;
            anterior = atual;
            linha.Imprime = 1;
            continue;
        }
        TLinha& grupo = linhas[primeira];
        grupo.ValorCobranca += linha.ValorCobranca;
        grupo.ValorBaseComissao += linha.ValorBaseComissao;
        grupo.ValorComissao += linha.ValorComissao;
        linha.Imprime = 0;
    }
}

QString TComissoesPrintHandle::ReferenciaSintetica(const QString& referencia)
{
    // Example: "PED: 1234" has the marker at 0, so the text from position 5, "1234", is kept, at
    // most 100 characters. Text without PED or CTR is returned whole.
    int inicio = referencia.indexOf(QStringLiteral("PED"));
    if (inicio < 0)
        inicio = referencia.indexOf(QStringLiteral("CTR"));
    if (inicio < 0)
        return referencia;
    return referencia.mid(inicio + 5, 100);
}

void TComissoesPrintHandle::PrintReport()
{
    // Pages are numbered from 1 on each print.
    m_pagina = 0;
    ImprimeRelatorio();
}

void TComissoesPrintHandle::CarregaLinhas()
{
    m_linhas.clear();
    std::unique_ptr<TKxDataSet> dados =
        TComissoesDAO::SqlRelatorioComissoes(m_vendedorInicial, m_vendedorFinal, m_dataInicial, m_dataFinal)
            .CriaQuery();
    dados->Open();
    // Every selected row is kept, repeats included; Consolida and ImprimeRelatorio skip repeated
    // PkComissao values.
    for (dados->First(); !dados->Eof(); dados->Next()) {
        TLinha linha;
        linha.PkComissao = comissoesprint::Inteiro(dados.get(), "PK_COMISSAO");
        linha.Referencia = comissoesprint::Texto(dados.get(), "REFERENCIA");
        linha.Observacao = comissoesprint::Texto(dados.get(), "OBSERVACAO");
        linha.ValorCobranca = comissoesprint::Decimal(dados.get(), "VALORCOBRANCA");
        linha.ValorBaseComissao = comissoesprint::Decimal(dados.get(), "VALORBASECOMISSAO");
        linha.PercComissao = comissoesprint::Decimal(dados.get(), "PERCCOMISSAO");
        linha.ValorComissao = comissoesprint::Decimal(dados.get(), "VALORCOMISSAO");
        linha.Parcela = static_cast<int>(comissoesprint::Inteiro(dados.get(), "PARCELA"));
        linha.Vendedor = comissoesprint::Inteiro(dados.get(), "FK_VENDEDOR");
        linha.Nome = comissoesprint::Texto(dados.get(), "NOME").trimmed();
        linha.Cliente = comissoesprint::Inteiro(dados.get(), "FK_CLIFOR");
        linha.PkCRec = comissoesprint::Inteiro(dados.get(), "PK_CREC");
        linha.DtVencimento = comissoesprint::Data(dados.get(), "DTVENCIMENTO");
        linha.DtLiquidacao = comissoesprint::Data(dados.get(), "DTLIQUIDACAO");
        linha.DtEmissao = comissoesprint::Data(dados.get(), "DTEMISSAO");
        linha.DtBasePagamentoComissao = comissoesprint::Data(dados.get(), "DTBASEPAGAMENTOCOMISSAO");
        linha.OrigemDocId = comissoesprint::Inteiro(dados.get(), "FK_ORIGEMDOCID");
        linha.Situacao = static_cast<int>(comissoesprint::Inteiro(dados.get(), "FK_SITUACAO"));
        linha.PagtoComissao = static_cast<int>(comissoesprint::Inteiro(dados.get(), "PAGTOCOMISSAO"));
        m_linhas.append(linha);
    }
    // By the seller's name; inside one seller by client and title, so that a
    // client's lines come together under one heading and one total.
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [](const TLinha& a, const TLinha& b) {
        if (a.Nome != b.Nome)
            return a.Nome < b.Nome;
        // Sellers sharing a name are kept apart.
        if (a.Vendedor != b.Vendedor)
            return a.Vendedor < b.Vendedor;
        if (a.Cliente != b.Cliente)
            return a.Cliente < b.Cliente;
        if (a.PkCRec != b.PkCRec)
            return a.PkCRec < b.PkCRec;
        // Sorting last by commission puts the rows of one commission side by side, which the
        // repeat checks need.
        return a.PkComissao < b.PkComissao;
    });
}

void TComissoesPrintHandle::ParcelasContrato()
{
    // This shows its own progress box and hides it at the end; ImprimeRelatorio then shows the
    // next one.
    TMessage::Show(QStringLiteral("Processando Dados...."), static_cast<int>(m_linhas.size()));
    for (TLinha& linha : m_linhas) {
        // Only lines with an origin document and a valid issue date are looked up, each with its
        // own query.
        if (linha.OrigemDocId > 0 && linha.DtEmissao.isValid()) {
            const QVariant parcela =
                TComissoesDAO::SqlParcelaContrato(linha.OrigemDocId, linha.PkComissao, linha.DtEmissao)
                    .PrimeiroValor();
            // An empty or null result leaves Cob as it was.
            if (parcela.isValid() && !parcela.isNull())
                linha.Cob = parcela.toInt();
        }
        TMessage::Step();
    }
    TMessage::Hide();
}

void TComissoesPrintHandle::ImprimeRelatorio()
{
    comissoesprint::TEsconde esconde;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // Without an active, non-empty company, the heading shows an empty name.
    m_nomeEmpresa = empresa && empresa->Active() && !empresa->IsEmpty()
        ? empresa->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed().left(40)
        : QString();
    // The client-name cache lasts for one print.
    m_nomesClientes.clear();
    m_linha = 0;
    m_paginaNova = true;

    CarregaLinhas();
    ParcelasContrato();
    // Consolidation runs after sorting and the instalment look-up, because it depends on
    // consecutive lines.
    if (m_sintetico)
        Consolida(m_linhas);

    TMessage::Show(QStringLiteral("Aguarde imprimindo comissões ") + QString::number(m_linhas.size()),
                   static_cast<int>(m_linhas.size()));
    bool imprimiu = false;
    qint64 comissaoAnterior = -1;
    qint64 vendedorAnterior = -1;
    qint64 clienteAnterior = -1;
    QString nomeAnterior;
    TKxDecimal totalCliente;
    TKxDecimal totalVendedor;
    for (const TLinha& linha : std::as_const(m_linhas)) {
        TMessage::Step();
        // A repeated commission is skipped before the period test.
        if (linha.PkComissao == comissaoAnterior)
            continue;
        comissaoAnterior = linha.PkComissao;
        if (!DentroDoPeriodo(linha, m_dataInicial, m_dataFinal))
            continue;

        const bool trocouVendedor = linha.Vendedor != vendedorAnterior;
        // The previous seller's totals and signature print only once a detail has been printed.
        // Because vendedorAnterior starts at -1, the first line always counts as a seller change.
        if (trocouVendedor && imprimiu) {
            if (!totalCliente.IsZero())
                Total(QStringLiteral("TOTAL DESTE CLIENTE"), totalCliente);
            Total(QStringLiteral("TOTAL DESTE CONSULTOR"), totalVendedor);
            Assinatura(nomeAnterior);
            totalCliente = TKxDecimal();
            totalVendedor = TKxDecimal();
        }
        // A new seller forces a page break once something has been printed. Otherwise the page
        // breaks when four more lines would reach kLimitePagina, for example at m_linha 53, since
        // 53 + 4 = 57.
        QuebraPagina(4, trocouVendedor && imprimiu);
        if (m_paginaNova || trocouVendedor)
            CabecalhoPagina(linha.Nome);
        if (trocouVendedor) {
            // The new seller's first client always gets its heading.
            vendedorAnterior = linha.Vendedor;
            nomeAnterior = linha.Nome;
            clienteAnterior = -1;
        }
        // A client change prints the previous client's total, unless it is zero, and then the new
        // client's heading.
        if (linha.Cliente != clienteAnterior) {
            if (clienteAnterior >= 0 && !totalCliente.IsZero())
                Total(QStringLiteral("TOTAL DESTE CLIENTE"), totalCliente);
            totalCliente = TKxDecimal();
            clienteAnterior = linha.Cliente;
            CabecalhoCliente(linha.Cliente);
        }
        // In the synthetic form only a group's first line prints, carrying the group's sums. The
        // other lines may still have opened a client heading.
        if (m_sintetico && linha.Imprime != 1)
            continue;
        Detalhe(linha);
        totalCliente += linha.ValorComissao;
        totalVendedor += linha.ValorComissao;
        imprimiu = true;
    }
    // If anything printed, the last seller's totals and signature close the report.
    if (imprimiu) {
        if (!totalCliente.IsZero())
            Total(QStringLiteral("TOTAL DESTE CLIENTE"), totalCliente);
        Total(QStringLiteral("TOTAL DESTE CONSULTOR"), totalVendedor);
        Assinatura(nomeAnterior);
    }
}

void TComissoesPrintHandle::QuebraPagina(int linhas, bool forca)
{
    if (m_linha + linhas < comissoesprint::kLimitePagina && !forca)
        return;
    // NewPage runs only when the current page has been headed, so a break already pending is not
    // doubled.
    if (m_pagina > 0 && !m_paginaNova)
        NewPage();
    m_paginaNova = true;
}

void TComissoesPrintHandle::CabecalhoPagina(const QString& vendedor)
{
    if (m_pagina > 0 && !m_paginaNova)
        NewPage();
    // Page numbers print with four digits, so page 3 shows "Folha.: 0003".
    ++m_pagina;
    m_paginaNova = false;
    m_linha = 2;
    PrintText(m_linha, 4, comissoesprint::Regua(120));
    m_linha = 3;
    PrintText(m_linha, 4, QStringLiteral("EMPRESA: ") + m_nomeEmpresa);
    PrintText(m_linha, 52, QStringLiteral("DATA: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    PrintText(m_linha, 106, QStringLiteral("Folha.: ") + QStringLiteral("%1").arg(m_pagina, 4, 10, QLatin1Char('0')));
    m_linha = 5;
    PrintText(m_linha, 4,
              QStringLiteral("COMISSOES DO CONSULTOR(a) ") + vendedor + QStringLiteral(" DE.:") +
                  m_dataInicial.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                  m_dataFinal.toString(QStringLiteral("dd/MM/yyyy")));
    m_linha = 6;
    PrintText(m_linha, 4, comissoesprint::Regua(120));
}

QString TComissoesPrintHandle::NomeCliente(qint64 cliente)
{
    // Each client's name is queried once per print and then read from m_nomesClientes.
    auto achado = m_nomesClientes.constFind(cliente);
    if (achado != m_nomesClientes.constEnd())
        return *achado;
    const QString nome = TComissoesDAO::SqlNomeCliFor(cliente).PrimeiroValor().toString().trimmed();
    m_nomesClientes.insert(cliente, nome);
    return nome;
}

void TComissoesPrintHandle::CabecalhoCliente(qint64 cliente)
{
    // The client heading takes four lines: a blank, the name, a blank and the column titles.
    m_linha += 2;
    PrintText(m_linha, 4, QStringLiteral("*** CLIENTE...:") + NomeCliente(cliente));
    m_linha += 2;
    PrintText(m_linha, 4,
              QStringLiteral("*VENCTO* *                             REFERENCIA                          * "
                             "*  VLR.BASE * *  % * * COMISSAO * *PARC*"));
}

void TComissoesPrintHandle::Detalhe(const TLinha& linha)
{
    ++m_linha;
    PrintText(m_linha, 4, linha.DtVencimento.toString(QStringLiteral("dd/MM/yy")));
    PrintText(m_linha, 13, m_sintetico ? ReferenciaSintetica(linha.Referencia) : linha.Referencia);
    // An observation takes a line of its own, and the amounts then print on that line.
    if (!linha.Observacao.trimmed().isEmpty()) {
        ++m_linha;
        PrintText(m_linha, 13, linha.Observacao);
    }
    PrintText(m_linha, 81, FormatByMask(comissoesprint::kValor, linha.ValorBaseComissao.ToDouble()), 10, alDireita);
    PrintText(m_linha, 95, FormatByMask(comissoesprint::kPercentual, linha.PercComissao.ToDouble()), 3, alDireita);
    PrintText(m_linha, 101, FormatByMask(comissoesprint::kValor, linha.ValorComissao.ToDouble()), 10, alDireita);
    // Example: Cob 0 with Parcela 7 prints "007".
    const int parcela = linha.Cob >= 1 ? linha.Cob : linha.Parcela;
    PrintText(m_linha, 113, QStringLiteral("%1").arg(parcela, 3, 10, QLatin1Char('0')));
}

void TComissoesPrintHandle::Total(const QString& rotulo, const TKxDecimal& total)
{
    m_linha += 2;
    PrintText(m_linha, 4, rotulo);
    // An 80-dot leader ending in a colon, with the amount right-aligned at column 100.
    PrintText(m_linha, 22, comissoesprint::Regua(80, QLatin1Char('.')) + QLatin1Char(':'));
    PrintText(m_linha, 100, FormatByMask(comissoesprint::kValor, total.ToDouble()), 11, alDireita);
}

void TComissoesPrintHandle::Assinatura(const QString& vendedor)
{
    // When the block's first six lines would reach the limit, the page breaks and the seller
    // heading repeats. The whole block then uses 15 lines, from the rule lines to the receipt
    // line.
    if (m_linha + 6 >= comissoesprint::kLimitePagina) {
        QuebraPagina(6, true);
        CabecalhoPagina(vendedor);
    }
    m_linha += 6;
    PrintText(m_linha, 4, comissoesprint::Regua(40));
    PrintText(m_linha, 70, comissoesprint::Regua(40));
    ++m_linha;
    PrintText(m_linha, 4, QStringLiteral("DIRETORIA"));
    PrintText(m_linha, 70, QStringLiteral("GERENCIA"));
    m_linha += 5;
    PrintText(m_linha, 4, comissoesprint::Regua(40));
    ++m_linha;
    PrintText(m_linha, 4, vendedor);
    ++m_linha;
    PrintText(m_linha, 4, QStringLiteral("CONSULTOR(a)"));
    ++m_linha;
    PrintText(m_linha, 4, QStringLiteral("RECEBI A QUANTIA ACIMA EM ___/___/_____"));
}
