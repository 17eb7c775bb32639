/*
 * Generates a Sintegra-layout text file from a company's notes of a period and also serves a note
 * search. GeraSintegra clears the per-run state and loads the company into records 10 and 11.
 * Then, for each requested direction, it runs the DAO query and reads the rows into TLinha
 * (LeLinhas). It groups those rows into entries per participant, note, CFOP and rate
 * (GeraLancamentos) and collects products (GeraProdutos). It turns entries and rows into buffered
 * records 50, 51, 53, 54, 74, 75 and type-90 counts (MontaRegistros), then writes the whole buffer
 * (GravaArquivo, EscreveRegistros). The buffer and the key sets that keep records unique persist
 * across both passes, and PesquisaNotas shares m_query with the generation.
 */
#include "sintegrahandle.h"

#include "sintegradao.h"
#include "sintegralayouthandle.h"

#include "estoque.h"
#include "estoquedao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <tuple>

namespace {

// kCem scales amounts and rates to two implied decimals and is also the divisor for percentages;
// kMil scales quantities to three implied decimals.
const TKxDecimal kCem(100, 0);
const TKxDecimal kMil(1000, 0);

// A state registration as the file takes it: no points, hyphens or slashes.
QString InscricaoLimpa(const QString& ie)
{
    // For example, " 12.345.678-9 " becomes "123456789".
    QString limpa = ie.trimmed();
    limpa.remove(u'.');
    limpa.remove(u'-');
    limpa.remove(u'/');
    return limpa.remove(u' ');
}

// The series as records 50, 51 and 54 write it: a single-series note ("U") has none.
QString SerieArquivo(const QString& serie)
{
    // For example, "U" or "u1" becomes three spaces and " 2 " becomes "2".
    return serie.trimmed().startsWith(u'U', Qt::CaseInsensitive) ? QStringLiteral("   ") : serie.trimmed();
}

// Only models 1 and 55 produce records 50, 51 and 54 and contribute products.
bool ModeloComItens(int modelo)
{
    return modelo == 1 || modelo == 55;
}

QString TextoValor(const TKxDecimal& valor)
{
    // This is used only for the text of error messages, with a decimal comma.
    return valor.ToString().replace(u'.', u',');
}

// Each field is looked up by name once and stored in campos; the returned index lets the row loop
// read by position instead of by name.
int Campo(TKxDataSet* ds, const char* nome, QVector<TKxField*>& campos)
{
    campos.append(ds->FieldByName(QString::fromLatin1(nome)));
    return int(campos.size()) - 1;
}

// Whether the key is new to the set, which keeps it from now on.
bool PrimeiraVez(QSet<QString>& chaves, const QString& chave)
{
    // The first call with a key returns true and every later call returns false. This is how each
    // record type keeps one record per key across both passes of a run.
    if (chaves.contains(chave))
        return false;
    chaves.insert(chave);
    return true;
}

// The product code as records 74 and 75 write it.
QString CodigoArquivo(const QString& produto)
{
    // Codes that share their first 14 characters collapse into one record 74 or 75 through the key
    // sets.
    return produto.trimmed().left(14);
}

} // namespace

TSintegraHandle::TSintegraHandle()
    : m_query(std::make_unique<TKxDataSet>())
{
    m_query->SetConnection(GetDefaultConnection());
    // The default pause pumps events for about two seconds so that a "NÃO Colocado" message stays
    // readable. GeraRegistro50 checks that it is set before calling it, so it may be replaced or
    // emptied.
    PausaAviso = [] {
        QDeadlineTimer prazo(2000);
        while (!prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
    };
}

TSintegraHandle::~TSintegraHandle() = default;

// Only digits are kept, padded on the left and cut to the rightmost six. For example, "NF-1234"
// gives "001234", "12345678" gives "345678" and "" gives "000000".
QString TSintegraHandle::NumeroSeisDigitos(const QString& numero)
{
    const QString digitos = OnlyDigits(numero);
    return digitos.rightJustified(6, u'0').right(6);
}

// For example, "5.102" gives "5102", and "5.102.01" gives "5102" once cut to four characters.
QString TSintegraHandle::Cfop4(const QString& cfop)
{
    QString semPontos = cfop.trimmed();
    semPontos.remove(u'.');
    return semPontos.left(4);
}

void TSintegraHandle::SetDataSource(TKxDataSource* dataSource)
{
    // A null source is ignored, and the source is left showing m_query, which PesquisaNotas and
    // GeraSintegra both reopen.
    if (dataSource)
        dataSource->SetDataSet(m_query.get());
}

void TSintegraHandle::PesquisaNotas(const QString& uf)
{
    // The query is closed and emptied first, so any TipoNota other than S, E or T leaves it closed
    // with no command. A state rejected by Parametros throws after this point.
    m_query->Close();
    m_query->SetCommandText(QString());
    TSqlComando comando;
    if (TipoNota == QLatin1String("S"))
        comando = TSintegraDAO::SqlNotasSaida(Empresa, uf, DataInicial, DataFinal);
    else if (TipoNota == QLatin1String("E"))
        comando = TSintegraDAO::SqlNotasEntrada(Empresa, uf, DataInicial, DataFinal);
    else if (TipoNota == QLatin1String("T"))
        comando = TSintegraDAO::SqlNotasTodas(Empresa, uf, DataInicial, DataFinal);
    if (comando.Sql.isEmpty())
        return;
    comando.AplicaEm(m_query.get());
    m_query->Open();
}

void TSintegraHandle::MarcaNota(int pkNota, bool marcada)
{
    // Notes are kept as decimal text. Marking twice adds one copy; unmarking removes every copy.
    const QString chave = QString::number(pkNota);
    if (marcada) {
        if (!m_marcadas.contains(chave))
            m_marcadas.append(chave);
    } else {
        m_marcadas.removeAll(chave);
    }
}

void TSintegraHandle::CarregaEmpresa()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT E.CNPJ, E.IE, E.NOMEEMPRESA, M.MUNICIPIO, E.FK_UF, E.FAX, E.ENDERECO, E.NUMERO, "
                       "E.COMPLEMENTO, E.BAIRRO, E.CEP, E.TELEFONE, E.FK_ATIVIDADEEMPRESA FROM ALLEMPRESAS E "
                       "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), Empresa}});
    // A company that does not exist stops the run before any record is buffered.
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Empresa %1 não encontrada.").arg(Empresa));
    const kxsql::TRow& r = linhas.first();
    // t(i) reads column i trimmed, so the indices below must follow the SELECT list order.
    auto t = [&](int i) { return kxsql::Text(r[i]).trimmed(); };
    // The record is reset first so that no field of a previously loaded company survives.
    m_empresa = {};
    m_empresa.Cnpj = OnlyDigits(t(0));
    m_empresa.Ie = InscricaoLimpa(t(1));
    m_empresa.Nome = t(2);
    m_empresa.Municipio = t(3);
    m_empresa.Uf = t(4);
    m_empresa.Fax = OnlyDigits(t(5));
    m_empresa.Endereco = t(6);
    m_empresa.Numero = OnlyDigits(t(7));
    m_empresa.Complemento = t(8);
    m_empresa.Bairro = t(9);
    m_empresa.Cep = OnlyDigits(t(10));
    m_empresa.Telefone = OnlyDigits(t(11));
    // toInt gives 0 for empty or non-numeric text.
    m_empresa.Atividade = t(12).toInt();
}

void TSintegraHandle::GeraRegistro10()
{
    // This reads m_empresa, so CarregaEmpresa must run first, as GeraSintegra does.
    TSintegraBufferHandle::TRegistro10 r;
    r.Empresa = Empresa;
    r.Cnpj = m_empresa.Cnpj;
    r.InscEst = m_empresa.Ie;
    r.RazaoSocial = m_empresa.Nome;
    r.Municipio = m_empresa.Municipio;
    r.Uf = m_empresa.Uf;
    r.Fax = m_empresa.Fax;
    r.DtInicio = DataInicial;
    r.DtFinal = DataFinal;
    r.CIdentEst = CodConvenio;
    r.CIdentNat = CodNatureza;
    r.CFinArq = CodFinalidade;
    m_buffer.Registro10 = r;
}

void TSintegraHandle::GeraRegistro11()
{
    TSintegraBufferHandle::TRegistro11 r;
    r.Logradouro = m_empresa.Endereco;
    r.Numero = m_empresa.Numero;
    r.Complemento = m_empresa.Complemento;
    r.Bairro = m_empresa.Bairro;
    r.Cep = m_empresa.Cep;
    r.Contato = Contato.trimmed();
    r.Telefone = m_empresa.Telefone;
    m_buffer.Registro11 = r;
}

// Reads every row of the open m_query into TLinha and then sorts the rows. NumeroNota compares as
// text, so "100" sorts before "99". The sort is stable, so rows equal on every key keep the
// query's order.
QVector<TSintegraHandle::TLinha> TSintegraHandle::LeLinhas()
{
    QVector<TLinha> linhas;
    TKxDataSet* ds = m_query.get();
    QVector<TKxField*> f;
    const int pkNota = Campo(ds, "PK_PEDIDONOTA", f), pkItem = Campo(ds, "PK_ITEMPEDIDONOTA", f),
              numItem = Campo(ds, "NUMEROITEM", f), cliFor = Campo(ds, "FK_CLIFOR", f),
              status = Campo(ds, "FK_NOTASTATUS", f), modelo = Campo(ds, "MODELO", f),
              numero = Campo(ds, "NUMERONOTA", f), cfop = Campo(ds, "FK_CFOP", f),
              fkSerie = Campo(ds, "FK_SERIENOTA", f), serie = Campo(ds, "SERIE", f), zfm = Campo(ds, "DESCZFM", f),
              calcIpi = Campo(ds, "CALCIPI", f), outrosIpi = Campo(ds, "OUTROSIPISITTRIB", f),
              cnpj = Campo(ds, "CNPJ_CPF", f), ie = Campo(ds, "IE", f), uf = Campo(ds, "FK_UF", f),
              tipoPessoa = Campo(ds, "TIPOPESSOA", f), tipoNota = Campo(ds, "TIPONOTA", f),
              sitTrib = Campo(ds, "SITTRIBUTARIA", f), produto = Campo(ds, "FK_PRODUTO", f),
              classificacao = Campo(ds, "CLASSIFICACAO", f), descricao = Campo(ds, "DESCRICAOPRO", f),
              unidade = Campo(ds, "FK_UNIDADEVENDA", f), emissao = Campo(ds, "DATAEMISSAO", f),
              entrada = Campo(ds, "DATAENTRADA", f), aliq = Campo(ds, "ALIQICMSITEM", f),
              totalGeral = Campo(ds, "TOTALGERAL", f), contabil = Campo(ds, "VALORCONTABIL", f),
              liquido = Campo(ds, "TOTALLIQUIDO", f), ipiNota = Campo(ds, "VLRIPI", f),
              bscIcms = Campo(ds, "BSCICMSITEM", f), vlrIcms = Campo(ds, "VLRICMSITEM", f),
              isentoIcms = Campo(ds, "ISENTOICMSITEM", f), outrosIcms = Campo(ds, "OUTROSICMSITEM", f),
              unitario = Campo(ds, "VLRUNITARIO", f), ipiItem = Campo(ds, "VLRIPIITEM", f),
              isentoIpi = Campo(ds, "ISENTOIPIITEM", f), outrosIpiItem = Campo(ds, "OUTROSIPIITEM", f),
              vlrIss = Campo(ds, "VLRISS", f), baseIss = Campo(ds, "BASEISS", f),
              baseTotal = Campo(ds, "BASEICMSTOTAL", f), icmsTotal = Campo(ds, "VALORICMSTOTAL", f),
              isentoTotal = Campo(ds, "ISENTOICMSTOTAL", f), outrosTotal = Campo(ds, "OUTROSICMSTOTAL", f),
              vlrSubst = Campo(ds, "VLRSUBST", f), baseSubst = Campo(ds, "BASESUBST", f),
              frete = Campo(ds, "VLRFRETE", f), seguro = Campo(ds, "VLRSEGURO", f),
              outrasDesp = Campo(ds, "VLROUTRASDESP", f), qtd = Campo(ds, "QTDITEM", f),
              bruto = Campo(ds, "TOTALBRUTO", f), desconto = Campo(ds, "PERCDESCONTO", f),
              aliqIpi = Campo(ds, "ALIQIPIITEM", f), aliqRed = Campo(ds, "ALIQREDICMS", f);
    // Text fields are trimmed here, so every later comparison against "1", "S" or "J" sees no
    // padding.
    auto txt = [&](int i) { return f[i]->AsString().trimmed(); };
    auto dec = [&](int i) { return f[i]->AsBCD(); };
    linhas.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TLinha l;
        l.PkPedidoNota = f[pkNota]->AsInteger();
        l.PkItem = f[pkItem]->AsInteger();
        l.NumeroItem = f[numItem]->AsInteger();
        l.FkCliFor = f[cliFor]->AsInteger();
        l.Status = f[status]->AsInteger();
        // For example, "55" gives 55. Text with no digits gives 0, which ModeloComItens rejects.
        l.Modelo = OnlyDigits(txt(modelo)).toInt();
        l.NumeroNota = txt(numero);
        l.FkCfop = txt(cfop);
        l.FkSerieNota = txt(fkSerie);
        l.Serie = txt(serie);
        l.DescZfm = txt(zfm);
        l.CalcIpi = txt(calcIpi);
        l.OutrosIpiSitTrib = txt(outrosIpi);
        l.CnpjCpf = txt(cnpj);
        l.Ie = txt(ie);
        l.Uf = txt(uf);
        l.TipoPessoa = txt(tipoPessoa);
        l.TipoNota = txt(tipoNota);
        l.SitTributaria = txt(sitTrib);
        l.FkProduto = txt(produto);
        l.Classificacao = txt(classificacao);
        l.DescricaoPro = txt(descricao);
        l.Unidade = txt(unidade);
        l.DataEmissao = f[emissao]->AsDate();
        l.DataEntrada = f[entrada]->AsDate();
        l.AliqIcms = dec(aliq);
        l.TotalGeral = dec(totalGeral);
        l.ValorContabil = dec(contabil);
        l.TotalLiquido = dec(liquido);
        l.VlrIpiNota = dec(ipiNota);
        l.BscIcms = dec(bscIcms);
        l.VlrIcms = dec(vlrIcms);
        l.IsentoIcms = dec(isentoIcms);
        l.OutrosIcms = dec(outrosIcms);
        l.VlrUnitario = dec(unitario);
        l.VlrIpiItem = dec(ipiItem);
        l.IsentoIpiItem = dec(isentoIpi);
        l.OutrosIpiItem = dec(outrosIpiItem);
        l.VlrIss = dec(vlrIss);
        l.BaseIss = dec(baseIss);
        l.BaseIcmsTotal = dec(baseTotal);
        l.ValorIcmsTotal = dec(icmsTotal);
        l.IsentoIcmsTotal = dec(isentoTotal);
        l.OutrosIcmsTotal = dec(outrosTotal);
        l.VlrSubst = dec(vlrSubst);
        l.BaseSubst = dec(baseSubst);
        l.VlrFrete = dec(frete);
        l.VlrSeguro = dec(seguro);
        l.VlrOutrasDesp = dec(outrasDesp);
        l.QtdItem = dec(qtd);
        l.TotalBruto = dec(bruto);
        l.PercDesconto = dec(desconto);
        l.AliqIpi = dec(aliqIpi);
        l.AliqRedIcms = dec(aliqRed);
        linhas.append(l);
    }
    // The order the entries are built in: note, item, participant, CFOP, rate.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinha& a, const TLinha& b) {
        if (a.NumeroNota != b.NumeroNota)
            return a.NumeroNota < b.NumeroNota;
        if (a.NumeroItem != b.NumeroItem)
            return a.NumeroItem < b.NumeroItem;
        if (a.FkCliFor != b.FkCliFor)
            return a.FkCliFor < b.FkCliFor;
        if (a.FkCfop != b.FkCfop)
            return a.FkCfop < b.FkCfop;
        return a.AliqIcms < b.AliqIcms;
    });
    return linhas;
}

void TSintegraHandle::GeraSintegra(const QString& uf)
{
    // Both checks throw before any member is cleared, so a rejected call leaves the previous run's
    // buffer as it was.
    if (Arquivo.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o arquivo a gerar."));
    if (!DataInicial.isValid() || !DataFinal.isValid() || DataInicial > DataFinal)
        throw EKxError(QStringLiteral("-Informe um período válido."));

    // Everything a run builds is cleared here. The key sets then hold across both passes of this
    // call, so a record already buffered by the incoming pass is not buffered again by the
    // outgoing one.
    m_buffer.Limpa();
    m_lancamentos.clear();
    m_produtos.clear();
    m_chavesProdutos.clear();
    m_chaves50.clear();
    m_chaves54.clear();
    m_chaves74.clear();
    m_chaves75.clear();
    m_chavesCanceladas.clear();
    // The database date, not the local clock, dates the inventory and the stock queries.
    m_hoje = GetDefaultConnection()->DATE();

    CarregaEmpresa();
    GeraRegistro10();
    GeraRegistro11();

    // Pass 1 is incoming and pass 2 is outgoing. "E" runs only pass 1, "S" only pass 2 and "T"
    // both. If no pass finds rows, GravaArquivo never runs and no file is written, not even
    // records 10 and 11.
    for (int passo = 1; passo <= 2; ++passo) {
        const bool entrada = passo == 1;
        if (entrada && TipoNota != QLatin1String("E") && TipoNota != QLatin1String("T"))
            continue;
        if (!entrada && TipoNota != QLatin1String("S") && TipoNota != QLatin1String("T"))
            continue;
        m_query->Close();
        const TSqlComando comando = entrada ? TSintegraDAO::SqlNotasEntrada(Empresa, uf, DataInicial, DataFinal)
                                            : TSintegraDAO::SqlNotasSaida(Empresa, uf, DataInicial, DataFinal);
        comando.AplicaEm(m_query.get());
        {
            // The wait message is scoped to opening the query only.
            TKxWaitGuard espera(QStringLiteral("Pesquisa sendo realizada..."));
            m_query->Open();
        }
        const QVector<TLinha> linhas = LeLinhas();
        if (linhas.isEmpty())
            continue;
        // This is where this pass's entries start. MontaRegistros builds records only from here,
        // because each entry's Linha indexes this pass's row vector.
        const int primeiro = int(m_lancamentos.size());
        GeraLancamentos(linhas, entrada);
        GeraProdutos(linhas);
        MontaRegistros(linhas, primeiro);
        // Each pass writes the whole buffer so far, so with "T" the second write carries both
        // directions.
        GravaArquivo();
    }
}

void TSintegraHandle::GeraLancamentos(const QVector<TLinha>& linhas, bool entrada)
{
    TKxWaitGuard espera(QStringLiteral("Carregando arquivo temporário ") +
                            (entrada ? QStringLiteral(" Notas de Entrada ") : QStringLiteral(" Notas de Saída ")),
                        int(linhas.size()));
    const int primeiro = int(m_lancamentos.size());
    // One entry per participant, note, CFOP and rate, wherever its rows stand.
    QHash<QString, int> grupos;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinha& l = linhas[i];
        const QString cfop = Cfop4(l.FkCfop);
        if (cfop.startsWith(u'8') || cfop.startsWith(u'4')) {
            KxWaitStep();
            continue;
        }
        // An outgoing row with status 4 becomes a record in Canceladas and forms no entry.
        if (!entrada && l.Status == 4) {
            RegistraCancelada(l);
            KxWaitStep();
            continue;
        }
        const QString nf = NumeroSeisDigitos(l.NumeroNota);
        // The rate is rescaled to four places, so equal rates stored at different scales produce
        // the same key.
        const QString chave = QString::number(l.FkCliFor) + u'|' + nf + u'|' + cfop + u'|' +
                              l.AliqIcms.Rescaled(4).ToString() + u'|' + l.FkSerieNota;
        int indice = grupos.value(chave, -1);
        if (indice < 0) {
            TLancamento novo;
            // The group's first row is the one MontaRegistros later uses for participant, model
            // and per-note data.
            novo.Linha = i;
            novo.Nf = nf;
            novo.Item = l.NumeroItem;
            novo.Serie = l.FkSerieNota;
            novo.Emitente = entrada ? QStringLiteral("T") : QStringLiteral("P");
            // The note total is taken from the first row and not summed, since every row of a note
            // repeats it.
            novo.VlNf = l.TotalGeral;
            m_lancamentos.append(novo);
            indice = int(m_lancamentos.size()) - 1;
            grupos.insert(chave, indice);
        }
        TLancamento& lanc = m_lancamentos[indice];
        // An item repeats once per cost-centre share: it counts once.
        if (l.PkItem != 0 && !lanc.Itens.contains(l.PkItem)) {
            lanc.Itens.insert(l.PkItem);
            // A row with PkItem 0 creates or finds an entry but adds nothing to it, so its VlCtb
            // and rates stay zero.
            AcumulaLancamento(lanc, l, entrada);
            // When the accounting value is zero, the liquid total plus item IPI is used instead.
            // For example, 0, 100 and 5 give 105.
            lanc.VlCtb += l.ValorContabil.IsZero() ? l.TotalLiquido + l.VlrIpiItem : l.ValorContabil;
        }
        KxWaitStep();
    }
    // Rate sums are spread into the five slots only for the entries made in this call.
    for (int i = primeiro; i < m_lancamentos.size(); ++i)
        DistribuiAliquotas(m_lancamentos[i]);
}

void TSintegraHandle::AcumulaLancamento(TLancamento& lanc, const TLinha& l, bool entrada)
{
    // A ZFM item is booked under rate zero, and its unit price less the rate goes entirely to
    // exempt. For example, a price of 200 at 12% adds 200 × (1 − 0.12) = 176 to Isento.
    const bool zfm = l.DescZfm == QLatin1String("1");
    const TKxDecimal aliq = zfm ? TKxDecimal() : l.AliqIcms;
    int atual = -1;
    // Rates are matched by equality, so each distinct rate of an entry has one TAliquota.
    for (int i = 0; i < lanc.Aliquotas.size(); ++i)
        if (lanc.Aliquotas[i].Aliq == aliq) {
            atual = i;
            break;
        }
    if (atual < 0) {
        // A new rate goes before the one last touched, as the rate table keeps them.
        atual = lanc.AliquotaAtual < 0 ? 0 : lanc.AliquotaAtual;
        lanc.Aliquotas.insert(atual, TAliquota{aliq, {}, {}, {}, {}});
    }
    lanc.AliquotaAtual = atual;
    TAliquota& a = lanc.Aliquotas[atual];
    if (!zfm) {
        a.Base += l.BscIcms;
        a.Valor += l.VlrIcms;
        a.Isento += l.IsentoIcms;
        a.Outros += l.OutrosIcms;
    } else {
        a.Isento += (l.VlrUnitario * (TKxDecimal(1, 0) - l.AliqIcms.Dividido(kCem, 6))).Rescaled(4);
    }
    // Incoming rows whose situation has both CALCIPI and OUTROSIPI set to '1' add no IPI amounts
    // to the entry.
    const bool ipiOutros = l.CalcIpi == QLatin1String("1") && l.OutrosIpiSitTrib == QLatin1String("1");
    if (!(entrada && ipiOutros)) {
        lanc.VlrIpi += l.VlrIpiItem;
        lanc.IpiIsento += l.IsentoIpiItem;
        lanc.IpiOutros += l.OutrosIpiItem;
    }
    // ISS goes straight into slot 0, which makes DistribuiAliquotas skip that slot.
    if (!l.VlrIss.IsZero()) {
        lanc.Base[0] += l.BaseIss;
        lanc.Valor[0] += l.VlrIss;
    }
    lanc.BaseSubst += l.BaseSubst;
    lanc.VlrSubst += l.VlrSubst;
}

// Copies the rate sums into the five slots in list order, skipping a slot whose base is already
// non-zero. A skipped slot still advances the rate index. For example, with ISS in slot 0 and
// rates [18, 12], slot 1 receives rate 12. Rates beyond the fifth slot are dropped.
void TSintegraHandle::DistribuiAliquotas(TLancamento& lanc)
{
    int linha = 0;
    for (int slot = 0; slot < 5 && linha < lanc.Aliquotas.size(); ++slot, ++linha) {
        if (!lanc.Base[slot].IsZero())
            continue;
        const TAliquota& a = lanc.Aliquotas[linha];
        lanc.Base[slot] = a.Base;
        lanc.Valor[slot] = a.Valor;
        lanc.Isento[slot] = a.Isento;
        lanc.Outros[slot] = a.Outros;
    }
    // The list is cleared so that the entry holds only its slots from here on.
    lanc.Aliquotas.clear();
    lanc.AliquotaAtual = -1;
}

// Fills the participant and document fields shared by records 50, 51, 53 and 54 from one row.
TSintegraBufferHandle::TParticipante TSintegraHandle::Participante(const TLinha& l) const
{
    TSintegraBufferHandle::TParticipante p;
    const QString cfop = Cfop4(l.FkCfop);
    p.Cnpj = OnlyDigits(l.CnpjCpf);
    const QString ie = InscricaoLimpa(l.Ie);
    // CFOPs starting with 3 or 7 are the ones the code treats as exterior.
    const bool exterior = cfop.startsWith(u'3') || cfop.startsWith(u'7');
    // The registration is written only for a legal person ('J'), outside those CFOPs, and when it
    // is non-empty; every other case gets "ISENTO".
    p.InscEst = (l.TipoPessoa == QLatin1String("J") && !exterior && !ie.isEmpty()) ? ie : QStringLiteral("ISENTO");
    // Incoming rows are dated by entry, and all other rows by emission.
    p.DtEmissao = l.TipoNota == QLatin1String("E") ? l.DataEntrada : l.DataEmissao;
    p.Uf = l.Uf;
    p.Numero = NumeroSeisDigitos(l.NumeroNota);
    // For example, "5102" gives 5102, and an empty CFOP gives 0.
    p.Cfop = cfop.toInt();
    p.Modelo = l.Modelo;
    p.Serie = SerieArquivo(l.Serie);
    return p;
}

// Builds a situation-"S" record 50 from the note's totals rather than item sums. Only the first
// row per participant, number, series, state, CFOP and rate is kept, because every item row
// repeats those totals.
void TSintegraHandle::RegistraCancelada(const TLinha& l)
{
    TSintegraBufferHandle::TRegistro50 r;
    r.P = Participante(l);
    r.P.Emitente = QStringLiteral("P");
    r.P.DtEmissao = l.DataEmissao;
    r.AliqIcms = l.AliqIcms;
    const QString chave = QStringList{r.P.Cnpj, r.P.InscEst, r.P.Numero, r.P.Serie, r.P.Uf,
                                      QString::number(r.P.Cfop), r.AliqIcms.Rescaled(4).ToString()}
                              .join(u'|');
    if (!PrimeiraVez(m_chavesCanceladas, chave))
        return;
    r.VTotal = l.TotalGeral;
    r.VBIcms = l.BaseIcmsTotal;
    r.VIcms = l.ValorIcmsTotal;
    r.VIsen = l.IsentoIcmsTotal;
    r.VOutras = l.OutrosIcmsTotal;
    r.Situacao = QStringLiteral("S");
    m_buffer.Canceladas.append(r);
}

// Builds one TProduto per product code from the first qualifying row in code order. The stock
// balance and average cost are added only when GeraInventario is set.
void TSintegraHandle::GeraProdutos(const QVector<TLinha>& linhas)
{
    // An index vector is sorted instead of the rows, because the entries' Linha values depend on
    // the rows' own order.
    QVector<int> ordem(linhas.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return linhas[a].FkProduto < linhas[b].FkProduto; });
    QVector<int> locais;
    bool locaisLidos = false;
    for (int i : ordem) {
        const TLinha& l = linhas[i];
        // The filters match those for records 54 in MontaRegistros, so every record 54 product
        // also gets a record 75.
        if (!ModeloComItens(l.Modelo) || l.PkItem == 0 || l.FkProduto.isEmpty())
            continue;
        if (l.TipoNota == QLatin1String("S") && l.Status == 4)
            continue;
        const QString cfop = Cfop4(l.FkCfop);
        if (cfop.startsWith(u'8') || cfop.startsWith(u'4'))
            continue;
        // The key carries the company's state, which is fixed for a run, so each code is taken
        // once per run, across both passes.
        const QString chave = l.FkProduto + u'|' + m_empresa.Uf;
        if (!PrimeiraVez(m_chavesProdutos, chave))
            continue;
        TProduto p;
        p.CProd = l.FkProduto;
        p.Uf = m_empresa.Uf;
        p.CodNbmSh = OnlyDigits(l.Classificacao);
        p.Descricao = l.DescricaoPro;
        p.Unidade = l.Unidade;
        p.AliqIpi = l.AliqIpi;
        p.AliqIcms = l.AliqIcms;
        p.RedBsIcms = l.AliqRedIcms;
        p.VBsIcmsSbTb = l.BaseSubst;
        if (GeraInventario) {
            // Stock locations are read lazily, at most once per call, and only if some product
            // needs them.
            if (!locaisLidos) {
                const TSqlComando sql = TEstoqueDAO::SQLLocaisEstoque(Empresa);
                for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params))
                    locais.append(int(kxsql::Key(r[0])));
                locaisLidos = true;
            }
            for (int local : locais)
                p.Quantidade += TEstoque::SaldoDisponivel(p.CProd, local, m_hoje);
            p.Custo = TEstoque::CustoMedio(Empresa, p.CProd, m_hoje);
        }
        m_produtos.append(p);
    }
}

// Turns this pass's entries and rows into buffered records and refreshes the type-90 counts, which
// cover everything buffered so far.
void TSintegraHandle::MontaRegistros(const QVector<TLinha>& linhas, int primeiroLancamento)
{
    {
        TKxWaitGuard espera(QStringLiteral("Carregando lay-out..."),
                            int(m_lancamentos.size()) - primeiroLancamento);
        for (int i = primeiroLancamento; i < m_lancamentos.size(); ++i) {
            const TLancamento& lanc = m_lancamentos[i];
            const TLinha& l = linhas[lanc.Linha];
            // Records 50 and 51 come only from models 1 and 55, while a record 53 is made for any
            // model with retained tax.
            if (ModeloComItens(l.Modelo)) {
                GeraRegistro50(lanc, l);
                if (Registra51())
                    GeraRegistro51(lanc, l);
            }
            if (lanc.VlrSubst > TKxDecimal())
                GeraRegistro53(lanc, l);
            KxWaitStep();
        }
    }
    // Cancelled notes are written as type 50 too, so they are counted with record 50.
    const int total50 = int(m_buffer.Registros50.size() + m_buffer.Canceladas.size());
    if (total50 > 0)
        TotalizaRegistro(50, total50);
    if (!m_buffer.Registros51.isEmpty())
        TotalizaRegistro(51, int(m_buffer.Registros51.size()));
    if (!m_buffer.Registros53.isEmpty())
        TotalizaRegistro(53, int(m_buffer.Registros53.size()));
    {
        TKxWaitGuard espera(QStringLiteral("Gerando Inventário..."), int(m_produtos.size()));
        for (const TProduto& p : std::as_const(m_produtos)) {
            if (GeraInventario)
                GeraRegistro74(p);
            GeraRegistro75(p);
            KxWaitStep();
        }
    }
    {
        TKxWaitGuard espera(QStringLiteral("Gerando Dados Produto/Mercadoria."), int(linhas.size()));
        // Records 54 come from rows, not entries, with the same exclusions GeraProdutos applies.
        for (const TLinha& l : linhas) {
            const QString cfop = Cfop4(l.FkCfop);
            const bool cancelada = l.TipoNota == QLatin1String("S") && l.Status == 4;
            if (ModeloComItens(l.Modelo) && l.PkItem != 0 && !cancelada && !cfop.startsWith(u'8') &&
                !cfop.startsWith(u'4'))
                GeraRegistro54(l);
            KxWaitStep();
        }
    }
    if (!m_buffer.Registros54.isEmpty())
        TotalizaRegistro(54, int(m_buffer.Registros54.size()));
    if (GeraInventario && !m_buffer.Registros74.isEmpty())
        TotalizaRegistro(74, int(m_buffer.Registros74.size()));
    if (!m_buffer.Registros75.isEmpty())
        TotalizaRegistro(75, int(m_buffer.Registros75.size()));
}

// Records the entry's totals as situation "N". A second entry with the same key, for example two
// series that both start with "U" and so both write three spaces, is shown as "NÃO Colocado" and
// dropped.
void TSintegraHandle::GeraRegistro50(const TLancamento& lanc, const TLinha& l)
{
    TSintegraBufferHandle::TRegistro50 r;
    r.P = Participante(l);
    r.P.Emitente = lanc.Emitente;
    r.AliqIcms = l.AliqIcms;
    const QString chave = QStringList{r.P.Cnpj, r.P.InscEst, QString::number(r.P.Cfop), r.P.Numero, r.P.Serie,
                                      r.AliqIcms.Rescaled(4).ToString(), r.P.Uf, r.P.Emitente}
                              .join(u'|');
    if (!PrimeiraVez(m_chaves50, chave)) {
        KxWaitShow(QStringLiteral("NÃO Colocado: ") + r.P.Numero + u'/' + r.P.Serie);
        if (PausaAviso)
            PausaAviso();
        return;
    }
    // Only slot 0 of the entry's slots goes into the record.
    r.VTotal = lanc.VlCtb;
    r.VBIcms = lanc.Base[0];
    r.VIcms = lanc.Valor[0];
    r.VIsen = lanc.Isento[0];
    r.VOutras = lanc.Outros[0];
    r.Situacao = QStringLiteral("N");
    m_buffer.Registros50.append(r);
}

// No key is checked here, so each entry of a model 1 or 55 note adds one record 51.
void TSintegraHandle::GeraRegistro51(const TLancamento& lanc, const TLinha& l)
{
    TSintegraBufferHandle::TRegistro51 r;
    r.P = Participante(l);
    r.VTotal = lanc.VlNf;
    r.VIpi = lanc.VlrIpi;
    r.VIsen = lanc.IpiIsento;
    r.OutrasIpi = lanc.IpiOutros;
    m_buffer.Registros51.append(r);
}

void TSintegraHandle::GeraRegistro53(const TLancamento& lanc, const TLinha& l)
{
    TSintegraBufferHandle::TRegistro53 r;
    r.P = Participante(l);
    // Record 53 keeps the series as stored, without the "U" blanking that Participante applies.
    r.P.Serie = l.Serie;
    r.P.Emitente = lanc.Emitente;
    // The retention base and the retained tax of the group.
    r.VBIcms = lanc.BaseSubst;
    r.VIcms = lanc.VlrSubst;
    // The accessory expenses come from the first row's per-note freight, insurance and other
    // expenses.
    r.DespAcess = l.VlrFrete + l.VlrSeguro + l.VlrOutrasDesp;
    m_buffer.Registros53.append(r);
}

// Cost-centre shares of one item collapse here, because their key is the same. TipoNota in the key
// keeps an incoming and an outgoing item apart.
void TSintegraHandle::GeraRegistro54(const TLinha& l)
{
    TSintegraBufferHandle::TRegistro54 r;
    r.P = Participante(l);
    r.AliqIcms = l.AliqIcms;
    r.NumItem = l.NumeroItem;
    const QString chave = QStringList{r.P.Cnpj, QString::number(r.P.Cfop), r.P.Numero, r.P.Serie,
                                      r.AliqIcms.Rescaled(4).ToString(), QString::number(r.NumItem),
                                      l.TipoNota}
                              .join(u'|');
    if (!PrimeiraVez(m_chaves54, chave))
        return;
    // The stored situation is used only when there is a positive substitution base and the
    // situation is non-empty; otherwise "000" is written.
    r.Cst = l.BaseSubst > TKxDecimal() && !l.SitTributaria.isEmpty() ? l.SitTributaria : QStringLiteral("000");
    r.CodProd = l.FkProduto;
    r.Quantidade = l.QtdItem;
    r.VProd = l.TotalBruto;
    // For example, a gross of 250 at 10% gives 2500 / 100 = 25.
    r.VDesc = (l.TotalBruto * l.PercDesconto).Dividido(kCem, 4);
    r.VBIcms = l.BscIcms;
    r.VBIcmsSub = l.BaseSubst;
    r.VIpi = l.VlrIpiItem;
    m_buffer.Registros54.append(r);
}

void TSintegraHandle::GeraRegistro74(const TProduto& p)
{
    const QString codigo = CodigoArquivo(p.CProd);
    if (!PrimeiraVez(m_chaves74, codigo + u'|' + p.Uf))
        return;
    TSintegraBufferHandle::TRegistro74 r;
    r.DtInvent = m_hoje;
    r.CodProd = codigo;
    r.Quantidade = p.Quantidade;
    // The manual asks the value of the goods: quantity times the average cost.
    r.VBrutoProd = (p.Quantidade * p.Custo).Rescaled(2);
    r.CodPosse = QStringLiteral("1");
    // The possession code and the zero owner document are fixed values for every record 74.
    r.CnpjProp = QStringLiteral("00000000000000");
    r.UfProp = p.Uf;
    m_buffer.Registros74.append(r);
}

void TSintegraHandle::GeraRegistro75(const TProduto& p)
{
    const QString codigo = CodigoArquivo(p.CProd);
    // The key includes the classification, so one code with two classifications yields two records
    // 75.
    if (!PrimeiraVez(m_chaves75, codigo + u'|' + p.CodNbmSh))
        return;
    TSintegraBufferHandle::TRegistro75 r;
    r.DtIni = DataInicial;
    r.DtFim = DataFinal;
    r.CodProd = codigo;
    r.CodNbmSh = p.CodNbmSh;
    r.Descricao = p.Descricao;
    r.Unidade = p.Unidade;
    r.AliqIpi = p.AliqIpi;
    r.AliqIcms = p.AliqIcms;
    r.RedBsIcms = p.RedBsIcms;
    r.VBsIcmsSbTb = p.VBsIcmsSbTb;
    m_buffer.Registros75.append(r);
}

// Replaces the count of a type already listed; otherwise it adds a line with the company's
// document and registration.
void TSintegraHandle::TotalizaRegistro(int tipo, int quantidade)
{
    for (TSintegraBufferHandle::TRegistro90& r : m_buffer.Registros90)
        if (r.TipoTotaliz == tipo) {
            r.TotalReg = quantidade;
            return;
        }
    TSintegraBufferHandle::TRegistro90 r;
    r.Cnpj = m_empresa.Cnpj;
    r.InscEst = m_empresa.Ie;
    r.TipoTotaliz = tipo;
    r.TotalReg = quantidade;
    m_buffer.Registros90.append(r);
}

// Writes into the directory and name of Arquivo. Any failure while writing discards the file and
// rethrows, so FechaArquivo runs only after a complete write.
void TSintegraHandle::GravaArquivo()
{
    std::unique_ptr<TKxFormatText> layout = TSintegraLayOutHandle::CriaLayout();
    const QFileInfo info(Arquivo);
    layout->Diretorio = info.absolutePath();
    layout->NomeArquivo = info.fileName();
    layout->CriaArquivo();
    try {
        EscreveRegistros(*layout);
    } catch (...) {
        layout->DescartaArquivo();
        throw;
    }
    layout->FechaArquivo();
}

void TSintegraHandle::EscreveRegistros(TKxFormatText& layout)
{
    // This counts every line written through grava; the type-90 lines are counted separately in
    // linhas90.
    int linhas = 0;
    QString notaAtual;
    QString registroAtual;
    TKxColFormatList* reg = nullptr;
    // Every record must begin with inicia before its columns are set. It selects the layout
    // record, remembers the note for error messages and resets the record's constants.
    auto inicia = [&](const char* nome, const QString& nota) {
        registroAtual = QString::fromLatin1(nome);
        notaAtual = nota;
        reg = layout.Registro(registroAtual);
        reg->ResetConstantes();
    };
    auto grava = [&] {
        layout.GravaRegistro(registroAtual);
        ++linhas;
    };
    auto texto = [&](const char* coluna, const QString& valor) {
        reg->ColByName(QString::fromLatin1(coluna))->SetAsString(valor);
    };
    auto data = [&](const char* coluna, const QDate& valor) {
        reg->ColByName(QString::fromLatin1(coluna))->SetAsDateTime(valor);
    };
    // A number column takes the digits of a stored text, zeros when it has none.
    auto digitos = [&](const char* coluna, const QString& valor) {
        TKxColFormat* col = reg->ColByName(QString::fromLatin1(coluna));
        const QString d = OnlyDigits(valor);
        // For example, "12.345.678/0001-90" gives "12345678000190", with the rightmost digits kept
        // if the column is narrower. Empty text gives "0".
        col->SetAsString(d.isEmpty() ? QStringLiteral("0") : d.right(col->Tamanho()));
    };
    // An amount with its implied decimals; one that the column cannot hold
    // (negative or too wide) stops the file, never written cut or unsigned.
    auto valor = [&](const char* coluna, const TKxDecimal& v, const TKxDecimal& escala) {
        TKxColFormat* col = reg->ColByName(QString::fromLatin1(coluna));
        // For example, 1234.56 × 100 gives 123456 units. A 13-wide column allows up to 10^13 − 1.
        // The limit stops at 10^18 so that the loop cannot overflow qint64.
        const qint64 unidades = (v * escala).Rescaled(0).Units();
        qint64 limite = 1;
        for (int i = 0; i < col->Tamanho() && limite < Q_INT64_C(1000000000000000000); ++i)
            limite *= 10;
        if (unidades < 0 || unidades >= limite)
            throw EKxError(QStringLiteral("-O valor %1 não cabe no campo %2 do registro %3%4: o arquivo do "
                                          "Sintegra não foi gerado.")
                               .arg(TextoValor(v), QString::fromLatin1(coluna), registroAtual,
                                    notaAtual.isEmpty() ? QString() : QStringLiteral(" da nota ") + notaAtual));
        col->SetAsInteger(unidades);
    };
    auto inteiro = [&](const char* coluna, qint64 v) { reg->ColByName(QString::fromLatin1(coluna))->SetAsInteger(v); };
    auto nomeNota = [](const TSintegraBufferHandle::TParticipante& p) {
        return p.Numero + u'/' + p.Serie.trimmed();
    };
    auto participante = [&](const TSintegraBufferHandle::TParticipante& p, bool comIe, bool comModelo) {
        digitos("CNPJ", p.Cnpj);
        if (comIe) {
            texto("INSCEST", p.InscEst);
            data("DTEMISSAO", p.DtEmissao);
            texto("UF", p.Uf);
        }
        // The model column is named CMODELO in record 50 and MODELO in records 53 and 54.
        if (comModelo)
            inteiro(registroAtual == QLatin1String("50") ? "CMODELO" : "MODELO", p.Modelo);
        texto("SERIE", p.Serie);
        digitos("NUMERO", p.Numero);
        inteiro("CFOP", p.Cfop);
    };

    auto porData = [](const auto& a, const auto& b) { return a.P.DtEmissao < b.P.DtEmissao; };
    // Sorting works on copies, so the buffer keeps its build order for the next pass. The stable
    // sort keeps build order for equal dates.
    auto r50 = m_buffer.Registros50;
    std::stable_sort(r50.begin(), r50.end(), porData);
    auto r51 = m_buffer.Registros51;
    std::stable_sort(r51.begin(), r51.end(), porData);
    auto r53 = m_buffer.Registros53;
    std::stable_sort(r53.begin(), r53.end(), porData);
    auto r54 = m_buffer.Registros54;
    std::stable_sort(r54.begin(), r54.end(), [](const auto& a, const auto& b) {
        // Record 54 is ordered by document, series, number and item, compared as text except the
        // item.
        return std::tie(a.P.Cnpj, a.P.Serie, a.P.Numero, a.NumItem) < std::tie(b.P.Cnpj, b.P.Serie, b.P.Numero, b.NumItem);
    });
    auto r74 = m_buffer.Registros74;
    std::stable_sort(r74.begin(), r74.end(),
                     [](const auto& a, const auto& b) { return std::tie(a.DtInvent, a.CodProd) < std::tie(b.DtInvent, b.CodProd); });
    auto r75 = m_buffer.Registros75;
    std::stable_sort(r75.begin(), r75.end(), [](const auto& a, const auto& b) { return a.CodProd < b.CodProd; });

    if (m_buffer.Registro10) {
        const auto& r = *m_buffer.Registro10;
        inicia("10", QString());
        inteiro("TIPO", 10);
        digitos("CNPJ", r.Cnpj);
        texto("INSCEST", r.InscEst);
        texto("RAZAOSOCIAL", r.RazaoSocial);
        texto("MUNICIPIO", r.Municipio);
        texto("UF", r.Uf);
        digitos("FAX", r.Fax);
        data("DTINICIO", r.DtInicio);
        data("DTFINAL", r.DtFinal);
        texto("CIDENTEST", QString::number(r.CIdentEst));
        texto("CIDENTNAT", QString::number(r.CIdentNat));
        texto("CFINARQ", QString::number(r.CFinArq));
        grava();
    }
    if (m_buffer.Registro11) {
        const auto& r = *m_buffer.Registro11;
        inicia("11", QString());
        inteiro("TIPO", 11);
        texto("LOGRADOURO", r.Logradouro);
        digitos("NUMERO", r.Numero);
        texto("COMPLEMENTO", r.Complemento);
        texto("BAIRRO", r.Bairro);
        digitos("CEP", r.Cep);
        texto("CONTATO", r.Contato);
        digitos("TELEFONE", r.Telefone);
        grava();
    }
    auto escreve50 = [&](const TSintegraBufferHandle::TRegistro50& r) {
        inicia("50", nomeNota(r.P));
        inteiro("TIPO", 50);
        participante(r.P, true, true);
        texto("EMITENTE", r.P.Emitente);
        valor("VTOTAL", r.VTotal, kCem);
        valor("VBICMS", r.VBIcms, kCem);
        valor("VICMS", r.VIcms, kCem);
        valor("VISEN", r.VIsen, kCem);
        valor("VOUTRAS", r.VOutras, kCem);
        valor("ALIQICMS", r.AliqIcms, kCem);
        texto("SITUACAO", r.Situacao);
        grava();
    };
    for (const auto& r : std::as_const(r50))
        escreve50(r);
    // Cancelled records follow the sorted records 50, in the order they were registered.
    for (const auto& r : std::as_const(m_buffer.Canceladas))
        escreve50(r);
    // This is the same test that decided whether records 51 were built.
    if (Registra51()) {
        for (const auto& r : std::as_const(r51)) {
            inicia("51", nomeNota(r.P));
            inteiro("TIPO", 51);
            participante(r.P, true, false);
            valor("VTOTAL", r.VTotal, kCem);
            valor("VIPI", r.VIpi, kCem);
            valor("VISEN", r.VIsen, kCem);
            valor("OUTRASIPI", r.OutrasIpi, kCem);
            texto("BRANCOS", QString());
            texto("SITUACAO", QStringLiteral("N"));
            grava();
        }
    }
    for (const auto& r : std::as_const(r53)) {
        inicia("53", nomeNota(r.P));
        inteiro("TIPO", 53);
        participante(r.P, true, true);
        texto("EMITENTE", r.P.Emitente);
        valor("VBICMS", r.VBIcms, kCem);
        valor("VICMS", r.VIcms, kCem);
        valor("DESPACESS", r.DespAcess, kCem);
        texto("SITUACAO", QStringLiteral("N"));
        texto("BRANCOS", QString());
        grava();
    }
    for (const auto& r : std::as_const(r54)) {
        inicia("54", nomeNota(r.P));
        inteiro("TIPO", 54);
        participante(r.P, false, true);
        texto("CST", r.Cst);
        inteiro("NUMITEM", r.NumItem);
        texto("CODPROD", r.CodProd);
        valor("QUANTIDADE", r.Quantidade, kMil);
        valor("VPROD", r.VProd, kCem);
        valor("VDESC", r.VDesc, kCem);
        valor("VBICMS", r.VBIcms, kCem);
        valor("VBICMSSUB", r.VBIcmsSub, kCem);
        valor("VIPI", r.VIpi, kCem);
        valor("ALIQICMS", r.AliqIcms, kCem);
        grava();
    }
    if (GeraInventario) {
        for (const auto& r : std::as_const(r74)) {
            inicia("74", QString());
            inteiro("TIPO", 74);
            data("DTIVENT", r.DtInvent);
            texto("CODPROD", r.CodProd);
            valor("QUANTIDADE", r.Quantidade, kMil);
            valor("VBRUTOPROD", r.VBrutoProd, kCem);
            texto("CODPOSSE", r.CodPosse);
            digitos("CNPJPROP", r.CnpjProp);
            texto("INSCESTPROP", r.InscEstProp);
            texto("UFPROP", r.UfProp);
            texto("BRANCOS", QString());
            grava();
        }
    }
    for (const auto& r : std::as_const(r75)) {
        inicia("75", QString());
        inteiro("TIPO", 75);
        data("DTINI", r.DtIni);
        data("DTFIM", r.DtFim);
        texto("CODPROD", r.CodProd);
        texto("CODNBMSH", r.CodNbmSh);
        texto("DESCRICAO", r.Descricao);
        texto("UNIDADE", r.Unidade);
        valor("ALIQIPI", r.AliqIpi, kCem);
        valor("ALIQICMS", r.AliqIcms, kCem);
        valor("REDBSICMS", r.RedBsIcms, kCem);
        valor("VBSICMSSBTB", r.VBsIcmsSbTb, kCem);
        grava();
    }
    // Totals: one line per totalised type and the closing line (type 99),
    // which the file always carries.
    auto r90 = m_buffer.Registros90;
    std::stable_sort(r90.begin(), r90.end(), [](const auto& a, const auto& b) { return a.TipoTotaliz < b.TipoTotaliz; });
    // This count includes the closing type-99 line along with one line per totalised type.
    const int linhas90 = int(r90.size()) + 1;
    auto escreve90 = [&](int tipo, qint64 total) {
        inicia("90", QString());
        inteiro("TIPO", 90);
        digitos("CNPJ", m_empresa.Cnpj);
        texto("INSCEST", m_empresa.Ie);
        inteiro("TIPOTOTALIZ", tipo);
        inteiro("TOTALREG", total);
        inteiro("TOTALREG90", linhas90);
        layout.GravaRegistro(registroAtual);
    };
    for (const auto& r : std::as_const(r90))
        escreve90(r.TipoTotaliz, r.TotalReg);
    // The closing total counts every line. For example, records 10 and 11 plus 40 others give
    // linhas = 42. With two totals, linhas90 = 3, so the closing line carries 45.
    escreve90(99, linhas + linhas90);
}
