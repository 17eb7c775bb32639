#include "fiscalhandle.h"

#include "classiffiscaldao.h"
#include "fiscaldao.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "kxcp1252.h"
#include "edilayoutloadhandle.h"
#include "kxcolformatlist.h"
#include "kxformattext.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "sqlcomando.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <algorithm>

TFiscalHandle::TFiscalHandle()
    : m_notas(std::make_unique<TKxDataSet>()), m_mapas(std::make_unique<TKxDataSet>())
{
    m_notas->SetConnection(GetDefaultConnection());
    m_mapas->SetConnection(GetDefaultConnection());
}

TFiscalHandle::~TFiscalHandle() = default;

QString TFiscalHandle::FormataNumero(int largura, int casas, const TKxDecimal& valor)
{
    const int decimais = qMax(casas, 0);
    const TKxDecimal arredondado = valor.Rescaled(decimais);
    const qint64 unidades = arredondado.Units() < 0 ? -arredondado.Units() : arredondado.Units();
    QString digitos = QString::number(unidades).rightJustified(decimais + 1, u'0');
    QString texto;
    if (decimais > 0) {
        const QString inteiro = digitos.left(digitos.size() - decimais);
        texto = inteiro.rightJustified(qMax(largura - decimais - 1, 1), u'0') + u'.' + digitos.right(decimais);
    } else {
        texto = digitos.rightJustified(largura, u'0');
    }
    return arredondado.Units() < 0 ? u'-' + texto : texto;
}

QString TFiscalHandle::CampoNumero(int largura, int casas, const TKxDecimal& valor, const QString& nota,
                                   const QString& campo)
{
    const QString texto = FormataNumero(largura, casas, valor);
    if (texto.size() > largura)
        throw EKxError(QStringLiteral("-Nota %1: o valor %2 do campo %3 não cabe em %4 posições.")
                           .arg(nota.trimmed(), valor.Rescaled(qMax(casas, 0)).ToString(), campo)
                           .arg(largura));
    return texto;
}

QString TFiscalHandle::CampoTexto(int largura, const QString& texto)
{
    return texto.left(largura).leftJustified(largura, u' ');
}

qint64 TFiscalHandle::RetiraDbId(qint64 chave)
{
    return TKxConnection::GetDbId() != 0 ? chave / 100 : chave;
}

QString TFiscalHandle::CodigoCentroCusto(int centroCusto)
{
    const TSqlComando sql = TFiscalDAO::GetSqlCentroCusto(centroCusto);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return QStringLiteral("000000");
    const QString digitos = OnlyDigits(kxsql::Text(linhas.first().value(0)));
    return FormataNumero(6, 0, TKxDecimal(digitos.isEmpty() ? 0 : digitos.toLongLong(), 0));
}

int TFiscalHandle::ProximoDesmembramento(const QString& classificacao)
{
    return TClassifFiscalDAO::ProximoDesmembramento(classificacao);
}

void TFiscalHandle::CarregaCodigosServico(int empresa)
{
    m_codigosServico.clear();
    const TSqlComando sql = TFiscalDAO::GetSqlCodigosServico(empresa);
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params))
        m_codigosServico.append({kxsql::Text(r[3]).trimmed(), kxsql::Text(r[2]).trimmed(), kxsql::Text(r[1]).trimmed()});
}

QString TFiscalHandle::CodigoServicoProduto(const QString& produto, const QString& cfop) const
{
    const QString p = produto.trimmed();
    const QString c = cfop.trimmed();
    const TCodigoServico* primeiro = nullptr;
    for (const TCodigoServico& codigo : m_codigosServico) {
        if (codigo.Produto != p)
            continue;
        if (codigo.Cfop == c)
            return codigo.Codigo;
        if (!primeiro)
            primeiro = &codigo;
    }
    return primeiro ? primeiro->Codigo : QString();
}

void TFiscalHandle::GravaAliquotas(TLancamento& lancamento, QVector<TAliquota>& aliquotas)
{
    int atual = 0;
    for (int n = 0; n < 5 && atual < aliquotas.size(); ++n, ++atual) {
        if (!lancamento.BscIcm[n].IsZero())
            continue;
        const TAliquota& a = aliquotas[atual];
        lancamento.BscIcm[n] = a.BscIcms;
        lancamento.PerIcm[n] = a.PerIcms;
        lancamento.VlrIcm[n] = a.VlrIcms;
        lancamento.IcmIse[n] = a.IcmsIse;
        lancamento.IcmOut[n] = a.IcmsOut;
    }
    aliquotas.clear();
}

namespace {

// A CNPJ of fourteen digits or a CPF through their masks; the digits fill the
// mask's places in order, a place without a digit stays blank.
QString Mascara(const QString& documento)
{
    const QString digitos = OnlyDigits(documento);
    if (digitos.isEmpty())
        return QString();
    const QString mascara = digitos.size() == 14 ? QStringLiteral("99.999.999/9999-99")
                                                 : QStringLiteral("999.999.999-99");
    QString texto;
    int i = 0;
    for (QChar c : mascara) {
        if (c == u'9')
            texto += i < digitos.size() ? digitos.at(i++) : QChar(u' ');
        else
            texto += c;
    }
    return texto;
}

QString Data(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
}

// The rows of a sub-record table of each entry, in the order they were added.
template <class T>
QHash<int, QVector<int>> PorLancamento(const QVector<T>& tabela)
{
    QHash<int, QVector<int>> indice;
    for (int i = 0; i < tabela.size(); ++i)
        indice[tabela[i].Nlct].append(i);
    return indice;
}

QHash<int, QVector<int>> PorNota(const QVector<TFiscalHandle::TParcela>& parcelas)
{
    QHash<int, QVector<int>> indice;
    for (int i = 0; i < parcelas.size(); ++i)
        indice[parcelas[i].PkOrigem].append(i);
    return indice;
}

TKxDecimal Numero(const QString& texto)
{
    const QString digitos = OnlyDigits(texto);
    return TKxDecimal(digitos.isEmpty() ? 0 : digitos.toLongLong(), 0);
}

} // namespace

QStringList TFiscalHandle::LinhasArquivoPadrao() const
{
    // Series released with their printed code.
    QSet<QString> seriesLiberadas;
    {
        const TSqlComando sql = TFiscalDAO::GetSqlSeries();
        for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params))
            if (kxsql::Text(r[2]).trimmed() == QLatin1String("1"))
                seriesLiberadas.insert(kxsql::Text(r[0]).trimmed());
    }
    QHash<QString, QString> descricoes;
    auto descricao = [&](const QString& produto) {
        const auto achado = descricoes.constFind(produto);
        if (achado != descricoes.constEnd())
            return *achado;
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                          {{QStringLiteral("PRODUTO"), produto}});
        const QString texto = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed();
        descricoes.insert(produto, texto);
        return texto;
    };

    // Each cost centre's code, asked once.
    QHash<int, QString> centros;
    const QHash<int, QVector<int>> mapasPor = PorLancamento(MapasEcf), vencimentosPor = PorLancamento(Vencimentos),
                                   classificacoesPor = PorLancamento(Classificacoes),
                                   impostosPor = PorLancamento(Impostos);
    QVector<int> ordem(Lancamentos.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return Lancamentos[a].Nf < Lancamentos[b].Nf; });

    QStringList linhas;
    TKxWaitGuard espera(QStringLiteral("Gerando arquivo texto..."), int(Lancamentos.size()));
    for (int i : ordem) {
        const TLancamento& l = Lancamentos[i];
        const QString nota = l.Nf.trimmed();
        auto n = [&](int largura, int casas, const TKxDecimal& valor, const char* campo) {
            return CampoNumero(largura, casas, valor, nota, QString::fromLatin1(campo));
        };
        QString s = QStringLiteral("LCT");
        s += n(5, 0, TKxDecimal(l.Nlct, 0), "NLCT");
        s += CampoTexto(10, l.Nf) + CampoTexto(10, l.NfAte) + CampoTexto(5, l.Esp);
        s += seriesLiberadas.contains(l.Serie.trimmed()) ? CampoTexto(3, l.Serie) : QString(3, u' ');
        s += Data(l.DtEmi) + Data(l.DtEnt) + CampoTexto(6, l.NatOp);
        s += l.BscStr1.IsZero() ? u'F' : u'T';
        s += QString(5, u' ') + CampoTexto(5, l.ForCli.mid(5, 5)) + QStringLiteral("-0");
        s += u'F';
        s += CampoTexto(18, Mascara(l.ForCliCgc));
        s += QString(34, u'0');  // accounts, cost centres and sectors
        s += n(16, 2, l.VlNf, "VLNF") + n(16, 2, l.VlCtb, "VLCTB") + CampoTexto(3, l.Uf);
        const QString servico = l.LctCodSrv.trimmed();
        if (OnlyDigits(servico) != servico)
            throw EKxError(QStringLiteral("-Nota %1: o código de serviço \"%2\" do campo LCTCODSRV não é numérico.")
                               .arg(nota, servico));
        s += n(9, 0, Numero(servico), "LCTCODSRV") + n(16, 2, {}, "LCTMAT") + n(16, 2, {}, "LCTSUBEMP");
        for (int k = 0; k < 5; ++k) {
            const QString sufixo = QString::number(k + 1);
            s += n(5, 0, {}, "CVFICM");
            s += CampoNumero(16, 2, l.BscIcm[k], nota, QStringLiteral("BSCICM_") + sufixo);
            s += CampoNumero(5, 2, l.PerIcm[k], nota, QStringLiteral("PERICM_") + sufixo);
            s += CampoNumero(16, 2, l.VlrIcm[k], nota, QStringLiteral("VLRICM_") + sufixo);
            s += CampoNumero(16, 2, l.IcmIse[k], nota, QStringLiteral("ICMISE_") + sufixo);
            s += CampoNumero(16, 2, l.IcmOut[k], nota, QStringLiteral("ICMOUT_") + sufixo);
        }
        s += n(16, 2, l.BscIpi1, "BSCIPI_1") + n(5, 2, l.PerIpi1, "PERIPI_1") + n(16, 2, l.VlrIpi1, "VLRIPI_1");
        s += n(16, 2, l.IpiIse1, "IPIISE_1") + n(16, 2, l.IpiOut1, "IPIOUT_1") + n(5, 2, l.PerIr1, "PER_IR_1");
        s += n(16, 2, l.IcmIrFon, "ICMIRFON") + n(16, 2, l.IpiFon, "IPIFON") + n(16, 2, l.BscInss, "BSC_INSS");
        s += n(5, 2, l.PerInss, "PER_INSS") + n(16, 2, l.VlrInss, "VLR_INSS") + n(16, 2, l.BscStr1, "BSCSTR_1");
        s += n(16, 2, l.ImpStr1, "IMPSTR_1") + n(5, 0, TKxDecimal(l.CodZfm, 0), "CODZFM");
        s += QString(40, u' ') + u'F' + CampoTexto(3, l.LctEst) + QString(80, u' ');
        s += l.Esp.startsWith(QLatin1String("CT")) ? u'1' : u' ';
        s += u' ';
        s += n(16, 2, l.BscIssRet, "BSCISSRET") + n(16, 2, l.VlrIssRet, "VLRISSRET") + n(5, 2, l.AlqIssRet, "ALQISSRET");
        linhas << s;

        for (int k : mapasPor.value(l.Nlct)) {
            const TMapaEcf& m = MapasEcf[k];
            if (!MapasIncluidos)
                continue;
            linhas << QStringLiteral("ECF") + n(5, 0, TKxDecimal(m.Nlct, 0), "NLCT") +
                          n(3, 0, TKxDecimal(m.CodMaq, 0), "CODMAQ") + n(16, 2, m.VlrCan, "VLRCAN") +
                          n(16, 2, m.VlrDes, "VLRDES") + n(16, 2, m.VlrIss, "VLRISS") +
                          n(6, 0, TKxDecimal(m.LeitZ, 0), "LEITZ") + n(6, 0, Numero(m.CupIni), "CUPINI") +
                          n(6, 0, Numero(m.CupFin), "CUPFIN") + n(3, 0, TKxDecimal(m.Cro, 0), "CRO");
        }
        for (int k : vencimentosPor.value(l.Nlct)) {
            const TVencimento& v = Vencimentos[k];
            linhas << QStringLiteral("VEN") + n(5, 0, TKxDecimal(v.Nlct, 0), "NLCT") +
                          n(2, 0, TKxDecimal(v.Mes, 0), "MES") + Data(v.DtVen) + n(16, 2, v.Valor, "VALOR") +
                          CampoTexto(6, l.NatOp);
        }
        for (int k : classificacoesPor.value(l.Nlct)) {
            const TClassificacao& c = Classificacoes[k];
            linhas << QStringLiteral("CLA") + n(5, 0, TKxDecimal(c.Nlct, 0), "NLCT") + CampoTexto(16, c.CodCla) +
                          n(12, 4, c.QtdCla, "QTDCLA") + CampoTexto(3, c.UmCla) + n(16, 2, c.BscIpi1, "BSCIPI_1") +
                          n(5, 2, c.PerIpi1, "PERIPI_1") + n(16, 2, c.VlrIpi1, "VLRIPI_1") +
                          CampoTexto(3, c.CodSit) + n(3, 0, TKxDecimal(c.NumItem, 0), "NUMITEM") +
                          n(16, 2, c.VlrPro, "VLRPRO") + n(16, 2, c.VlrDesc, "VLRDESC") +
                          n(6, 2, c.PerRed, "PERRED") + n(16, 2, c.BscIcm, "BSCICM") + n(6, 2, c.PerIcm, "PERICM") +
                          CampoTexto(30, c.PkProduto) + CampoTexto(60, descricao(c.PkProduto.trimmed()));
        }
        for (int k : impostosPor.value(l.Nlct)) {
            const TImposto& t = Impostos[k];
            auto achado = centros.constFind(t.Cc);
            if (achado == centros.constEnd())
                achado = centros.insert(t.Cc, CodigoCentroCusto(t.Cc));
            const QString& centro = *achado;
            const QString zeros(6, u'0');
            linhas << QStringLiteral("IMP") + n(5, 0, TKxDecimal(t.Nlct, 0), "NLCT") +
                          n(2, 0, TKxDecimal(l.DtEnt.month(), 0), "MES") + CampoTexto(6, l.NatOp) +
                          CampoTexto(10, t.Imposto) + (t.EntSai == 2 ? centro + zeros : zeros + centro) +
                          n(16, 6, t.Valor, "VALOR");
        }
        KxWaitStep();
    }
    for (const TCancelada& c : Canceladas) {
        QString serie = c.Serie;
        serie.replace(u'.', u' ');
        linhas << QStringLiteral("CAN") + CampoNumero(2, 0, TKxDecimal(c.Mes, 0), c.Nf, QStringLiteral("MES")) +
                      CampoTexto(6, c.Nf) + QString(4, u' ') + CampoTexto(5, c.Esp) + CampoTexto(3, serie) +
                      Data(c.DtEmi) + CampoTexto(40, c.Observacao);
    }
    return linhas;
}

void TFiscalHandle::GravaArquivoPadrao(const QString& arquivo) const
{
    const QStringList linhas = LinhasArquivoPadrao();
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(arquivo, f.errorString()));
    for (const QString& l : linhas) {
        f.write(KxCp1252Encode(l));
        f.write("\r\n");
    }
    if (!f.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

void TFiscalHandle::GravaArquivoLayout(const QString& arquivo) const
{
    TKxFormatText formato;
    const TSqlComando sql = TFiscalDAO::GetSqlLayout(Layout);
    TEdiLayoutLoadHandle::Carrega(formato, sql.Sql, sql.Params);
    const QFileInfo info(arquivo);
    formato.Diretorio = info.path();
    formato.NomeArquivo = info.fileName();

    QVector<int> ordem(Lancamentos.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return Lancamentos[a].Nf < Lancamentos[b].Nf; });
    auto moeda = [](const TKxDecimal& valor) { return valor.Rescaled(4).Units(); };
    auto ajusta = [](const QString& texto, int largura) { return texto.left(largura).leftJustified(largura, u' '); };

    TKxWaitGuard espera(QStringLiteral("Gerando arquivo texto..."), int(Lancamentos.size()));
    formato.CriaArquivo();
    TKxColFormatList* registro = formato.Registro(QStringLiteral("0"));
    if (!registro)
        throw EKxError(QStringLiteral("-O Layout não tem o registro 0."));
    const TKxDecimal cem(100, 0);
    const QHash<int, QVector<int>> classificacoesPor = PorLancamento(Classificacoes);
    for (int i : ordem) {
        const TLancamento& l = Lancamentos[i];
        for (int k : classificacoesPor.value(l.Nlct)) {
            const TClassificacao& c = Classificacoes[k];
            registro->ResetConstantes();
            auto col = [&](const char* nome) { return registro->ColByName(QString::fromLatin1(nome)); };
            col("#NUMERO_NF")->SetAsString(l.Nf.trimmed());
            col("#NUMERO_ITEM_NF")->SetAsString(QString::number(c.NumItem));
            col("#POSICAO_ITEM_NF")->SetAsString(QString::number(c.NumItem));
            col("#DATA_EMISSAO_NF")->SetAsString(l.DtEmi.toString(QStringLiteral("dd.MM.yyyy")));
            col("#CODIGO_ALTERNATIVO_PRODUTO")->SetAsString(ajusta(c.CodigoAlternativo.trimmed(), 18));
            col("#CODIGO_PRODUTO")->SetAsString(ajusta(c.PkProduto.trimmed(), 22));
            col("#SEUPEDIDO_NF")->SetAsString(l.SeuPedidoNf.trimmed());
            col("#QUANTIDADE_ITEM")->SetAsCurrency(moeda(c.QtdCla));
            col("#UNIDADE_MEDIDA_ITEM")->SetAsString(c.FkUnidadeFisica);
            col("#VALOR_UNITARIO_ITEM")->SetAsCurrency(moeda(c.VlrPro));
            col("#FATOR_CONVERSAO_ITEM")->SetValue(c.Fator);
            col("#ALIQUOTA_IPI_ITEM")->SetAsCurrency(moeda(c.PerIpi1));
            col("#ALIQUOTA_ICMS_ITEM")->SetAsCurrency(moeda(c.PerIcm));
            col("#VALOR_IPI_ITEM")->SetAsCurrency(moeda(c.TotalLiquido * c.PerIpi1 / cem));
            col("#VALOR_ICMS_ITEM")->SetAsCurrency(moeda(c.TotalLiquido * c.PerIcm / cem));
            col("#CLASSIFICACAO_FISCAL_ITEM")->SetAsString(ajusta(c.Classificacao.trimmed(), 10));
            col("#SEUPEDIDO_PEDIDO1")->SetAsString(ajusta(c.SeuPedidoPedido, 10));
            col("#SEUPEDIDO_PEDIDO2")->SetAsString(c.SeuPedidoPedido.trimmed().right(5));
            formato.GravaRegistro(QStringLiteral("0"));
        }
        KxWaitStep();
    }
    formato.FechaArquivo();
}

void TFiscalHandle::LimpaTabelas()
{
    m_contador = 0;
    Lancamentos.clear();
    Vencimentos.clear();
    MapasEcf.clear();
    Classificacoes.clear();
    Impostos.clear();
    Canceladas.clear();
    MapasIncluidos = false;
}

void TFiscalHandle::ProcessaNotas(const QVector<TLinhaNota>& linhas, int tipo)
{
    // Groups in the order they first appear: party, note number, CFOP.
    QVector<QVector<int>> grupos;
    QHash<QString, int> indice;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaNota& l = linhas[i];
        const QString chave = QString::number(l.FkCliFor) + u'|' + FormataNumero(10, 0, Numero(l.NumeroNota)) +
                              u'|' + l.FkCfop.trimmed();
        auto achado = indice.constFind(chave);
        if (achado == indice.constEnd()) {
            achado = indice.insert(chave, int(grupos.size()));
            grupos.append(QVector<int>());
        }
        grupos[*achado].append(i);
    }
    m_parcelasPorNota = PorNota(Parcelas);
    TKxWaitGuard espera(QStringLiteral("Gerando arquivo temporário para exportação..."), int(linhas.size()));
    for (const QVector<int>& grupo : grupos) {
        const int nlct = ++m_contador;
        TKxDecimal acumulado;
        bool ipiMisto = false;
        bool servicos = false;
        bool criado = false;
        int posicao = 0;
        int itemAnterior = -1;
        QVector<TAliquota> aliquotas;
        int ultimaAliquota = -1;
        TLancamento lancamento;
        lancamento.Nlct = nlct;
        for (int i : grupo) {
            const TLinhaNota& l = linhas[i];
            KxWaitStep();
            if (tipo == 2 && l.Status == 4) {
                GravaCancelada(l);
                continue;
            }
            if (l.PkItem != itemAnterior) {
                itemAnterior = l.PkItem;
                acumulado += l.ValorContabil.IsZero() ? l.TotalLiquido + l.VlrIpiItem : l.ValorContabil;
                if (!criado && l.TipoFrete.trimmed() == QLatin1String("2"))
                    acumulado += l.VlrFrete;
                ++posicao;
                GravaLancamento(posicao, lancamento, l, tipo, aliquotas, ultimaAliquota, ipiMisto);
                criado = true;
                GravaClassificacao(nlct, l, tipo);
                if (!l.TotalServico.IsZero())
                    servicos = true;
            }
            GravaImpostos(nlct, l, tipo);
        }
        if (!criado)
            continue;
        if (servicos && GerarVencimentos)
            GravaVencimentos(lancamento, linhas[grupo.first()].PkPedidoNota);
        GravaAliquotas(lancamento, aliquotas);
        lancamento.VlCtb = acumulado.IsZero() ? lancamento.VlNf : acumulado;
        Lancamentos.append(lancamento);
    }
}

void TFiscalHandle::GravaLancamento(int posicao, TLancamento& e, const TLinhaNota& l, int tipo,
                                    QVector<TAliquota>& aliquotas, int& ultimaAliquota, bool& ipiMisto) const
{
    const bool entrada = tipo == 1;
    const bool consumo = entrada && l.Consumo.trimmed() == QLatin1String("1");
    if (posicao == 1) {
        e.Nf = FormataNumero(6, 0, Numero(l.NumeroNota));
        e.Esp = l.Especie.trimmed();
        e.Serie = l.SerieNf.trimmed();
        e.DtEmi = l.DtEmi;
        e.DtEnt = entrada ? l.DtEnt : l.DtEmi;
        e.NatOp = l.FkCfop.trimmed();
        e.ForCli = QString(5, u' ') +
                   CampoNumero(5, 0, TKxDecimal(RetiraDbId(l.FkCliFor), 0), e.Nf, QStringLiteral("FORCLI")) +
                   QStringLiteral("-0");
        e.ForCliCgc = l.CnpjCpf.trimmed();
        e.VlNf = l.TotalGeral + l.TotalNaturezasExtra;
        e.Uf = l.Uf.trimmed();
        if (!l.CodigoServico.trimmed().isEmpty())
            e.LctCodSrv = l.CodigoServico.trimmed();
        if (!l.Extra) {
            const QString codigo = CodigoServicoProduto(l.FkProduto, e.NatOp);
            if (!codigo.isEmpty())
                e.LctCodSrv = codigo;
        }
        e.CodZfm = l.Extra ? 0 : l.CodZfm;
        e.SeuPedidoNf = l.SeuPedido;
        if (l.Extra) {
            e.VlCtb += l.ValorContabil;
            if (l.TipoFrete.trimmed() == QLatin1String("2"))
                e.VlCtb += l.VlrFrete;
        }
    }

    // The ICMS summary of the entry, one row per rate.
    const bool zfm = l.DescZfm.trimmed() == QLatin1String("1");
    const TKxDecimal taxa = zfm ? TKxDecimal() : l.AliqIcmsItem;
    int alvo = -1;
    for (int k = 0; k < aliquotas.size(); ++k)
        if (aliquotas[k].PerIcms == taxa) {
            alvo = k;
            break;
        }
    if (alvo < 0) {
        if (!l.AliqIcmsItem.IsZero() || aliquotas.isEmpty()) {
            aliquotas.append(TAliquota{TKxDecimal(), taxa, TKxDecimal(), TKxDecimal(), TKxDecimal()});
            alvo = int(aliquotas.size()) - 1;
        } else {
            alvo = qMax(ultimaAliquota - 1, 0);
        }
    }
    ultimaAliquota = alvo;
    TAliquota& a = aliquotas[alvo];
    if (zfm) {
        a.IcmsIse += l.ValorContabil;
    } else if (consumo) {
        a.IcmsOut += l.BscIcmsItem;
    } else {
        a.BscIcms += l.BscIcmsItem;
        a.VlrIcms += l.VlrIcmsItem;
        a.IcmsIse += l.IsentoIcmsItem;
        a.IcmsOut += l.OutrosIcmsItem;
    }

    if (entrada && l.OutrosIpiPelaSituacao) {
        e.IpiFon += l.VlrIpiItem;
        e.IpiOut1 += l.BscIpiItem;
    } else if (consumo) {
        e.IpiOut1 += l.BscIpiItem + l.VlrIpiItem;
    } else {
        e.BscIpi1 += l.BscIpiItem;
        if (!ipiMisto) {
            if (!e.PerIpi1.IsZero() && e.PerIpi1 != l.AliqIpiItem) {
                e.PerIpi1 = TKxDecimal();
                ipiMisto = true;
            } else {
                e.PerIpi1 = l.AliqIpiItem;
            }
        }
        e.VlrIpi1 += l.VlrIpiItem;
        e.IpiIse1 += l.IsentoIpiItem;
        e.IpiOut1 += l.OutrosIpiItem;
    }

    if (e.PerIr1.IsZero())
        e.PerIr1 = l.AliqIr;
    if (e.PerInss.IsZero())
        e.PerInss = l.AliqInss;
    e.BscInss += l.BaseInss;
    e.VlrInss += l.VlrInss;
    e.BscStr1 += l.BaseSubst;
    e.ImpStr1 += l.VlrSubst;
    e.IcmIrFon += l.VlrIr;

    if (!l.VlrIssRetido.IsZero()) {
        e.BscIssRet = l.TotalGeral;
        e.VlrIssRet = l.VlrIssRetido;
        if (!l.BaseIss.IsZero() && !l.TotalGeral.IsZero())
            e.AlqIssRet = (l.VlrIssRetido / l.TotalGeral * TKxDecimal(100, 0)).Rescaled(4);
    }
    // The service tax takes ICMS slot 1.
    if (!l.VlrIss.IsZero()) {
        e.BscIcm[0] += l.BaseIss;
        e.VlrIcm[0] += l.VlrIss;
        e.PerIcm[0] = l.AliqIss;
    }
    e.LctEst = QStringLiteral("001");
}

void TFiscalHandle::GravaClassificacao(int nlct, const TLinhaNota& l, int tipo)
{
    TClassificacao c;
    c.Nlct = nlct;
    QString codigo;
    const QString digitos = OnlyDigits(l.Classificacao);
    const QString mascara = QStringLiteral("9999.99.99");
    int d = 0;
    for (QChar m : mascara) {
        if (m == u'9') {
            if (d < digitos.size())
                codigo += digitos.at(d++);
        } else if (d < digitos.size()) {
            codigo += m;
        }
    }
    c.CodCla = codigo + u'-' + FormataNumero(5, 0, Numero(l.Desmembramento));
    c.QtdCla = l.Quantidade;
    c.UmCla = l.UnidadeFisica.trimmed();
    c.FkUnidadeFisica = c.UmCla;
    const bool consumo = tipo == 1 && l.Consumo.trimmed() == QLatin1String("1");
    if (!consumo) {
        c.PerIcm = l.AliqIcmsItem;
        c.BscIcm = l.BscIcmsItem.IsZero() && (l.IsentoIcmsItem > TKxDecimal() || l.OutrosIcmsItem > TKxDecimal())
                       ? l.TotalLiquido
                       : l.BscIcmsItem;
        c.BscIpi1 = l.BscIpiItem.IsZero() && (l.IsentoIpiItem > TKxDecimal() || l.OutrosIpiItem > TKxDecimal())
                        ? l.TotalLiquido
                        : l.BscIpiItem;
        c.PerIpi1 = l.AliqIpiItem;
        c.VlrIpi1 = l.VlrIpiItem;
    }
    c.NumItem = l.NumeroItem;
    QString situacao = l.SitTributaria.trimmed();
    if (situacao.size() == 2)
        situacao.prepend(u'0');
    c.CodSit = l.Cst1Digito.trimmed() + situacao.mid(1, 2);
    c.VlrPro = l.TotalLiquido;
    c.TotalLiquido = l.TotalLiquido;
    c.PerDesc = l.PercDesconto;
    c.VlrDesc = (l.PercDesconto / TKxDecimal(100, 0) * l.VlrUnitario).Rescaled(4);
    c.PkProduto = l.FkProduto.trimmed();
    c.CodigoAlternativo = l.CodigoAlternativo;
    c.Fator = l.Fator;
    c.Classificacao = l.Classificacao;
    c.SeuPedidoPedido = l.SeuPedidoPedido;
    Classificacoes.append(c);
}

void TFiscalHandle::GravaImpostos(int nlct, const TLinhaNota& l, int tipo)
{
    if (l.FkCentroCusto == 0 || l.Quantidade.IsZero() || l.QtdIcc.IsZero())
        return;
    const TKxDecimal parte = (l.QtdIcc / l.Quantidade * TKxDecimal(100, 0)).Rescaled(6);
    if (parte.IsZero())
        return;
    for (const char* imposto : {"ICMS", "IPI", "IR", "INSS", "ISS", "PIS", "COF", "CSLL"})
        Impostos.append(TImposto{nlct, l.FkCentroCusto, tipo, QString::fromLatin1(imposto), parte});
}

void TFiscalHandle::GravaCancelada(const TLinhaNota& l)
{
    const QString nf = FormataNumero(6, 0, Numero(l.NumeroNota));
    for (const TCancelada& c : Canceladas)
        if (c.Nf == nf)
            return;
    TCancelada c;
    c.Mes = DataInicial.month();
    c.Nf = nf;
    c.Esp = l.Especie.trimmed();
    c.Serie = l.FkSerieNota.trimmed();
    c.DtEmi = l.DtEmi;
    c.Observacao = QStringLiteral("NOTA FISCAL CANCELADA");
    Canceladas.append(c);
}

void TFiscalHandle::GravaVencimentos(const TLancamento& lancamento, int pkNota)
{
    QVector<TParcela> daNota;
    for (int k : m_parcelasPorNota.value(pkNota))
        daNota.append(Parcelas[k]);
    std::stable_sort(daNota.begin(), daNota.end(),
                     [](const TParcela& a, const TParcela& b) { return a.DtVencimento < b.DtVencimento; });
    for (const TParcela& p : daNota) {
        TVencimento v;
        v.Nlct = lancamento.Nlct;
        v.Mes = lancamento.DtEnt.month();
        v.DtVen = p.DtVencimento;
        v.Valor = (p.Valor + p.Imposto).Rescaled(4);
        v.NatOp = lancamento.NatOp;
        v.CliFor = lancamento.ForCli.mid(5, 5).toInt();
        Vencimentos.append(v);
    }
}

void TFiscalHandle::ProcessaMapasEcf(const QVector<TLinhaMapa>& linhas)
{
    MapasIncluidos = true;
    QVector<QVector<int>> mapas;
    QHash<int, int> indice;
    for (int i = 0; i < linhas.size(); ++i) {
        auto achado = indice.constFind(linhas[i].PkEcf);
        if (achado == indice.constEnd()) {
            achado = indice.insert(linhas[i].PkEcf, int(mapas.size()));
            mapas.append(QVector<int>());
        }
        mapas[*achado].append(i);
    }
    TKxWaitGuard espera(QStringLiteral("Gerando arquivo temporário para exportação..."), int(linhas.size()));
    for (const QVector<int>& mapa : mapas) {
        const TLinhaMapa& m = linhas[mapa.first()];
        TLancamento e;
        e.Nlct = ++m_contador;
        e.Nf = FormataNumero(6, 0, Numero(m.CfInicial));
        e.NfAte = FormataNumero(6, 0, Numero(m.CfFinal));
        e.Esp = QStringLiteral("CF");
        e.Serie = QStringLiteral("ECF");
        e.DtEmi = e.DtEnt = m.Data;
        e.NatOp = QStringLiteral("510200");
        e.ForCli = QString(5, u' ') +
                   CampoNumero(5, 0, TKxDecimal(ConsumidorFinal, 0), e.Nf, QStringLiteral("FORCLI")) +
                   QStringLiteral("-0");
        e.Uf = QStringLiteral("SP ");
        // The map's net value is that of all its rates, not of the first one.
        QVector<TAliquota> aliquotas;
        for (int i : mapa) {
            const TLinhaMapa& l = linhas[i];
            e.VlNf += l.ValorLiquido;
            const TKxDecimal taxa = l.AliqIcmsItem.Rescaled(0);
            int alvo = -1;
            for (int k = 0; k < aliquotas.size(); ++k)
                if (aliquotas[k].PerIcms == taxa)
                    alvo = k;
            if (alvo < 0) {
                aliquotas.append(TAliquota{TKxDecimal(), taxa, TKxDecimal(), TKxDecimal(), TKxDecimal()});
                alvo = int(aliquotas.size()) - 1;
            }
            aliquotas[alvo].BscIcms += l.BscIcmsItem;
            aliquotas[alvo].VlrIcms += l.VlrIcmsItem;
            aliquotas[alvo].IcmsIse += l.IsentasIcms;
            aliquotas[alvo].IcmsOut += l.OutrasIcms;
            KxWaitStep();
        }
        e.VlCtb = e.VlNf;
        GravaAliquotas(e, aliquotas);
        Lancamentos.append(e);
        TMapaEcf d;
        d.Nlct = e.Nlct;
        d.CodMaq = m.CodFiscalMfd;
        d.VlrCan = m.VlrCancelamento;
        d.VlrDes = m.VlrDescontos;
        d.VlrIss = m.VlrIss;
        d.LeitZ = m.Coo;
        d.CupIni = e.Nf;
        d.CupFin = e.NfAte;
        d.Cro = m.Cro;
        MapasEcf.append(d);
    }
}

void TFiscalHandle::ProcessaNaturezasExtra(const QVector<TLinhaNota>& linhas, int tipo)
{
    bool ipiMisto = false;
    for (const TLinhaNota& linha : linhas) {
        // A cancelled note books nothing; its number is already among the cancelled ones.
        if (tipo == 2 && linha.Status == 4)
            continue;
        TLinhaNota l = linha;
        l.Extra = true;
        l.AliqIpiItem = TKxDecimal();
        TLancamento lancamento;
        lancamento.Nlct = ++m_contador;
        QVector<TAliquota> aliquotas;
        int ultimaAliquota = -1;
        GravaLancamento(1, lancamento, l, tipo, aliquotas, ultimaAliquota, ipiMisto);
        GravaAliquotas(lancamento, aliquotas);
        Lancamentos.append(lancamento);
        GravaClassificacaoExtra(lancamento.Nlct, l, tipo);
    }
}

void TFiscalHandle::GravaClassificacaoExtra(int nlct, const TLinhaNota& linha, int tipo)
{
    // The extra nature as a single item of the note's first item: one of it,
    // at its accounting value, without discount.
    TLinhaNota l = linha;
    l.Quantidade = TKxDecimal(1, 0);
    l.NumeroItem = 1;
    l.Fator = 1;
    l.TotalLiquido = linha.ValorContabil;
    l.PercDesconto = TKxDecimal();
    l.VlrUnitario = TKxDecimal();
    GravaClassificacao(nlct, l, tipo);
    if (linha.Cst1Digito.trimmed().isEmpty())
        Classificacoes.last().CodSit = QStringLiteral("000");
}

namespace fiscalleitura {

// The columns of a fetched selection by name, found once.
class TColunas final {
public:
    explicit TColunas(const TKxDataSet& ds) : m_ds(ds) {}
    TKxField* operator()(const char* nome) const { return m_ds.FieldByName(QString::fromLatin1(nome)); }

private:
    const TKxDataSet& m_ds;
};

QString Texto(const TKxField* f)
{
    return f->IsNull() ? QString() : f->AsString();
}

TKxDecimal Dec(const TKxField* f)
{
    return f->IsNull() ? TKxDecimal() : f->AsBCD();
}

} // namespace fiscalleitura


QVector<TFiscalHandle::TLinhaNota> TFiscalHandle::LeLinhasNota(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> ds = comando.CriaQuery();
    ds->Open();
    const fiscalleitura::TColunas c(*ds);
    TKxField *numero = c("NUMERONOTA"), *cfop = c("FK_CFOP"), *item = c("PK_ITEM"), *nota = c("PK_PEDIDONOTA"),
             *cliFor = c("FK_CLIFOR"), *status = c("FK_NOTASTATUS"), *numItem = c("NUMEROITEM"),
             *centro = c("FK_CENTROCUSTO"), *zfm = c("ZFMCODMUNICIPIO"), *especie = c("ESPECIE"),
             *serieNf = c("SERIENF"), *serie = c("FK_SERIENOTA"), *cnpj = c("CNPJ_CPF"), *uf = c("FK_UF"),
             *frete = c("TIPOFRETE"), *servico = c("FK_CODIGOSERVICO"), *produto = c("FK_PRODUTO"),
             *seuPedido = c("SEUPEDIDO"), *descZfm = c("DESCZFM"), *consumo = c("CONSUMO"),
             *classificacao = c("CLASSIFICACAO"), *desmembramento = c("DESMEMBRAMENTO"),
             *unidade = c("FK_UNIDADEFISICA"), *cst = c("CST1DIGITO"), *sit = c("SITTRIBUTARIA"),
             *alternativo = c("CODIGOALTERNATIVO"), *seuPedidoPedido = c("SEUPEDIDO_PEDIDO"),
             *emissao = c("DATAEMISSAO"), *entrada = c("DATAENTRADA"), *outrosIpi = c("OUTROSIPISITTRIB"),
             *fator = c("FATOR"), *totalGeral = c("TOTALGERAL"), *totalServico = c("TOTALSERVICO"),
             *totalExtra = c("TOTALNATUREZASEXTRA"), *contabil = c("VALORCONTABIL"), *liquido = c("TOTALLIQUIDO"),
             *vlrFrete = c("VLRFRETE"), *aliqIcms = c("ALIQICMSITEM"), *bscIcms = c("BSCICMSITEM"),
             *vlrIcms = c("VLRICMSITEM"), *isentoIcms = c("ISENTOICMSITEM"), *outrosIcms = c("OUTROSICMSITEM"),
             *aliqIpi = c("ALIQIPIITEM"), *bscIpi = c("BSCIPIITEM"), *vlrIpi = c("VLRIPIITEM"),
             *isentoIpi = c("ISENTOIPIITEM"), *outrosIpiItem = c("OUTROSIPIITEM"), *aliqIr = c("ALIQIR"),
             *vlrIr = c("VLRIR"), *aliqInss = c("ALIQINSS"), *baseInss = c("BASEINSS"), *vlrInss = c("VLRINSS"),
             *baseSubst = c("BASESUBST"), *vlrSubst = c("VLRSUBST"), *issRetido = c("VLRISSRETIDO"),
             *baseIss = c("BASEISS"), *vlrIss = c("VLRISS"), *aliqIss = c("ALIQISS"), *qtdItem = c("QTDITEM"),
             *qtdIcc = c("QTDICC"), *percDesconto = c("PERCDESCONTO"), *vlrUnitario = c("VLRUNITARIO");
    QVector<TLinhaNota> linhas;
    linhas.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TLinhaNota l;
        l.NumeroNota = fiscalleitura::Texto(numero);
        l.FkCfop = fiscalleitura::Texto(cfop);
        l.PkItem = item->AsInteger();
        l.PkPedidoNota = nota->AsInteger();
        l.FkCliFor = cliFor->AsInteger();
        l.Status = status->AsInteger();
        l.NumeroItem = numItem->AsInteger();
        l.FkCentroCusto = centro->AsInteger();
        bool ok = false;
        l.CodZfm = fiscalleitura::Texto(zfm).trimmed().toInt(&ok);
        if (!ok)
            l.CodZfm = 0;
        l.Especie = fiscalleitura::Texto(especie);
        l.SerieNf = fiscalleitura::Texto(serieNf);
        l.FkSerieNota = fiscalleitura::Texto(serie);
        l.CnpjCpf = fiscalleitura::Texto(cnpj);
        l.Uf = fiscalleitura::Texto(uf);
        l.TipoFrete = fiscalleitura::Texto(frete);
        l.CodigoServico = fiscalleitura::Texto(servico);
        l.FkProduto = fiscalleitura::Texto(produto);
        l.SeuPedido = fiscalleitura::Texto(seuPedido);
        l.DescZfm = fiscalleitura::Texto(descZfm);
        l.Consumo = fiscalleitura::Texto(consumo);
        l.Classificacao = fiscalleitura::Texto(classificacao);
        l.Desmembramento = fiscalleitura::Texto(desmembramento);
        l.UnidadeFisica = fiscalleitura::Texto(unidade);
        l.Cst1Digito = fiscalleitura::Texto(cst);
        l.SitTributaria = fiscalleitura::Texto(sit);
        l.CodigoAlternativo = fiscalleitura::Texto(alternativo);
        l.SeuPedidoPedido = fiscalleitura::Texto(seuPedidoPedido);
        l.DtEmi = emissao->AsDate();
        l.DtEnt = entrada->AsDate();
        l.OutrosIpiPelaSituacao = fiscalleitura::Texto(outrosIpi).trimmed() == QLatin1String("1");
        l.Fator = fator->AsFloat();
        l.TotalGeral = fiscalleitura::Dec(totalGeral);
        l.TotalServico = fiscalleitura::Dec(totalServico);
        l.TotalNaturezasExtra = fiscalleitura::Dec(totalExtra);
        l.ValorContabil = fiscalleitura::Dec(contabil);
        l.TotalLiquido = fiscalleitura::Dec(liquido);
        l.VlrFrete = fiscalleitura::Dec(vlrFrete);
        l.AliqIcmsItem = fiscalleitura::Dec(aliqIcms);
        l.BscIcmsItem = fiscalleitura::Dec(bscIcms);
        l.VlrIcmsItem = fiscalleitura::Dec(vlrIcms);
        l.IsentoIcmsItem = fiscalleitura::Dec(isentoIcms);
        l.OutrosIcmsItem = fiscalleitura::Dec(outrosIcms);
        l.AliqIpiItem = fiscalleitura::Dec(aliqIpi);
        l.BscIpiItem = fiscalleitura::Dec(bscIpi);
        l.VlrIpiItem = fiscalleitura::Dec(vlrIpi);
        l.IsentoIpiItem = fiscalleitura::Dec(isentoIpi);
        l.OutrosIpiItem = fiscalleitura::Dec(outrosIpiItem);
        l.AliqIr = fiscalleitura::Dec(aliqIr);
        l.VlrIr = fiscalleitura::Dec(vlrIr);
        l.AliqInss = fiscalleitura::Dec(aliqInss);
        l.BaseInss = fiscalleitura::Dec(baseInss);
        l.VlrInss = fiscalleitura::Dec(vlrInss);
        l.BaseSubst = fiscalleitura::Dec(baseSubst);
        l.VlrSubst = fiscalleitura::Dec(vlrSubst);
        l.VlrIssRetido = fiscalleitura::Dec(issRetido);
        l.BaseIss = fiscalleitura::Dec(baseIss);
        l.VlrIss = fiscalleitura::Dec(vlrIss);
        l.AliqIss = fiscalleitura::Dec(aliqIss);
        l.Quantidade = fiscalleitura::Dec(qtdItem);
        l.QtdIcc = fiscalleitura::Dec(qtdIcc);
        l.PercDesconto = fiscalleitura::Dec(percDesconto);
        l.VlrUnitario = fiscalleitura::Dec(vlrUnitario);
        linhas.append(l);
    }
    return linhas;
}

QVector<TFiscalHandle::TLinhaNota> TFiscalHandle::LeNaturezasExtra(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> ds = comando.CriaQuery();
    ds->Open();
    const fiscalleitura::TColunas c(*ds);
    TKxField *numero = c("NUMERONOTA"), *cfop = c("FK_CFOP"), *item = c("PK_ITEM"), *nota = c("PK_PEDIDONOTA"),
             *cliFor = c("FK_CLIFOR"), *status = c("FK_NOTASTATUS"), *especie = c("ESPECIE"),
             *serieNf = c("SERIENF"), *serie = c("FK_SERIENOTA"), *cnpj = c("CNPJ_CPF"), *uf = c("FK_UF"),
             *frete = c("TIPOFRETE"), *emissao = c("DATAEMISSAO"), *entrada = c("DATAENTRADA"),
             *totalGeral = c("TOTALGERAL"), *totalExtra = c("TOTALNATUREZASEXTRA"), *vlrFrete = c("VLRFRETE"),
             *contabil = c("VALORCONTABIL"), *aliqIcms = c("ALIQICMSITEM"), *bscIcms = c("BSCICMSITEM"),
             *vlrIcms = c("VLRICMSITEM"), *isentoIcms = c("ISENTOICMSITEM"), *outrosIcms = c("OUTROSICMSITEM"),
             *bscIpi = c("BSCIPIITEM"), *vlrIpi = c("VLRIPIITEM"), *isentoIpi = c("ISENTOIPIITEM"),
             *outrosIpi = c("OUTROSIPIITEM");
    // The first item of each note, asked once per note.
    QHash<int, kxsql::TRow> primeiros;
    QVector<TLinhaNota> linhas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TLinhaNota l;
        l.Extra = true;
        l.NumeroNota = fiscalleitura::Texto(numero);
        l.FkCfop = fiscalleitura::Texto(cfop);
        l.PkItem = item->AsInteger();
        l.PkPedidoNota = nota->AsInteger();
        l.FkCliFor = cliFor->AsInteger();
        l.Status = status->AsInteger();
        l.Especie = fiscalleitura::Texto(especie);
        l.SerieNf = fiscalleitura::Texto(serieNf);
        l.FkSerieNota = fiscalleitura::Texto(serie);
        l.CnpjCpf = fiscalleitura::Texto(cnpj);
        l.Uf = fiscalleitura::Texto(uf);
        l.TipoFrete = fiscalleitura::Texto(frete);
        l.DtEmi = emissao->AsDate();
        l.DtEnt = entrada->AsDate();
        l.TotalGeral = fiscalleitura::Dec(totalGeral);
        l.TotalNaturezasExtra = fiscalleitura::Dec(totalExtra);
        l.VlrFrete = fiscalleitura::Dec(vlrFrete);
        l.ValorContabil = fiscalleitura::Dec(contabil);
        l.AliqIcmsItem = fiscalleitura::Dec(aliqIcms);
        l.BscIcmsItem = fiscalleitura::Dec(bscIcms);
        l.VlrIcmsItem = fiscalleitura::Dec(vlrIcms);
        l.IsentoIcmsItem = fiscalleitura::Dec(isentoIcms);
        l.OutrosIcmsItem = fiscalleitura::Dec(outrosIcms);
        l.BscIpiItem = fiscalleitura::Dec(bscIpi);
        l.VlrIpiItem = fiscalleitura::Dec(vlrIpi);
        l.IsentoIpiItem = fiscalleitura::Dec(isentoIpi);
        l.OutrosIpiItem = fiscalleitura::Dec(outrosIpi);
        auto achado = primeiros.constFind(l.PkPedidoNota);
        if (achado == primeiros.constEnd()) {
            const TSqlComando sql = TFiscalDAO::GetSqlPrimeiroItem(l.PkPedidoNota);
            const QVector<kxsql::TRow> r = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
            achado = primeiros.insert(l.PkPedidoNota, r.isEmpty() ? kxsql::TRow(8) : r.first());
        }
        const kxsql::TRow& p = *achado;
        l.Classificacao = kxsql::Text(p.value(0));
        l.Cst1Digito = kxsql::Text(p.value(1)).trimmed();
        l.CodigoAlternativo = kxsql::Text(p.value(2));
        l.UnidadeFisica = kxsql::Text(p.value(3));
        l.SitTributaria = kxsql::Text(p.value(4));
        l.FkProduto = kxsql::Text(p.value(6));
        l.Desmembramento = kxsql::Text(p.value(7));
        linhas.append(l);
    }
    return linhas;
}

QVector<TFiscalHandle::TLinhaMapa> TFiscalHandle::LeLinhasMapa(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> ds = comando.CriaQuery();
    ds->Open();
    const fiscalleitura::TColunas c(*ds);
    TKxField *pk = c("PK_ECF"), *data = c("DATA"), *cancel = c("VLR_CANCELAMENTO"), *desc = c("VLR_DESCONTOS"),
             *iss = c("VLR_ISS"), *coo = c("COO"), *cfIni = c("CF_INICIAL"), *cfFim = c("CF_FINAL"), *cro = c("CRO"),
             *codigo = c("CODFISCALMFD"), *aliq = c("ALIQICMSITEM"), *base = c("BSCICMSITEM"),
             *icms = c("VLRICMSITEM"), *isentas = c("ISENTASICMS"), *liquido = c("VALORLIQUIDO"),
             *outras = c("OUTRASICMS");
    QVector<TLinhaMapa> linhas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TLinhaMapa m;
        m.PkEcf = pk->AsInteger();
        m.Data = data->AsDate();
        m.VlrCancelamento = fiscalleitura::Dec(cancel);
        m.VlrDescontos = fiscalleitura::Dec(desc);
        m.VlrIss = fiscalleitura::Dec(iss);
        m.Coo = coo->AsInteger();
        m.CfInicial = fiscalleitura::Texto(cfIni);
        m.CfFinal = fiscalleitura::Texto(cfFim);
        m.Cro = cro->AsInteger();
        m.CodFiscalMfd = codigo->AsInteger();
        m.AliqIcmsItem = fiscalleitura::Dec(aliq);
        m.BscIcmsItem = fiscalleitura::Dec(base);
        m.VlrIcmsItem = fiscalleitura::Dec(icms);
        m.IsentasIcms = fiscalleitura::Dec(isentas);
        m.ValorLiquido = fiscalleitura::Dec(liquido);
        m.OutrasIcms = fiscalleitura::Dec(outras);
        linhas.append(m);
    }
    return linhas;
}

QVector<TFiscalHandle::TParcela> TFiscalHandle::LeParcelas(int tipo)
{
    std::unique_ptr<TKxDataSet> ds = TFiscalDAO::GetSqlParcelas(tipo).CriaQuery();
    ds->Open();
    const fiscalleitura::TColunas c(*ds);
    TKxField *vencimento = c("DTVENCIMENTO"), *valor = c("VALORPARCELA"), *origem = c("FK_ORIGEMDOCID"),
             *imposto = c("IMPOSTO");
    QVector<TParcela> parcelas;
    parcelas.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TParcela p;
        p.DtVencimento = vencimento->AsDate();
        p.Valor = fiscalleitura::Dec(valor);
        p.PkOrigem = origem->AsInteger();
        p.Imposto = fiscalleitura::Dec(imposto);
        parcelas.append(p);
    }
    return parcelas;
}

bool TFiscalHandle::GeraArquivo(const QString& arquivo, bool entrada, const QString& notas, const QString& serie,
                                bool todas, bool saida)
{
    // The company's own service codes: those of another company would name
    // services this one does not render.
    CarregaCodigosServico(Empresa);
    LimpaTabelas();
    const int passos[] = {1, 2};
    for (int tipo : passos) {
        if (tipo == 1 ? !(entrada || todas) : !(saida || todas))
            continue;
        const TSqlComando sql = tipo == 1 ? TFiscalDAO::GetSqlNotasEntrada(Empresa, DataInicial, DataFinal, serie, notas)
                                          : TFiscalDAO::GetSqlNotasSaida(Empresa, DataInicial, DataFinal, serie, notas);
        Parcelas = GerarVencimentos ? LeParcelas(tipo) : QVector<TParcela>();
        ProcessaNotas(LeLinhasNota(sql), tipo);
        ProcessaNaturezasExtra(LeNaturezasExtra(tipo == 1 ? TFiscalDAO::GetSqlNaturezasExtraEntrada(Empresa, DataInicial, DataFinal)
                                                          : TFiscalDAO::GetSqlNaturezasExtraSaida(Empresa, DataInicial, DataFinal)),
                               tipo);
    }
    if (saida || todas)
        ProcessaMapasEcf(LeLinhasMapa(TFiscalDAO::GetSqlMapasEcf(Empresa, DataInicial, DataFinal)));
    Parcelas.clear();
    if (Layout == -1)
        GravaArquivoPadrao(arquivo);
    else
        GravaArquivoLayout(arquivo);
    Mensagem(QStringLiteral("Arquivo gerado com sucesso!"), 0);
    return true;
}

void TFiscalHandle::CarregaNotas(int tipo, const QString& serie, bool incluiCanceladas)
{
    TFiscalDAO::GetSqlListaNotas(Empresa, DataInicial, DataFinal, serie, Cliente, incluiCanceladas, tipo)
        .AplicaEm(m_notas.get());
    m_notas->Open();
    if (tipo == 1 || tipo == 3) {
        TFiscalDAO::GetSqlListaMapasEcf(Empresa, DataInicial, DataFinal).AplicaEm(m_mapas.get());
        m_mapas->Open();
    } else {
        m_mapas->Close();
    }
}

void TFiscalHandle::SetDataSourceNotas(TKxDataSource* dataSource)
{
    if (dataSource)
        dataSource->SetDataSet(m_notas.get());
}

void TFiscalHandle::SetDataSourceEcf(TKxDataSource* dataSource)
{
    if (dataSource)
        dataSource->SetDataSet(m_mapas.get());
}
