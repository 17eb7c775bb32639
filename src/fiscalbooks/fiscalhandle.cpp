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
#include "kxwaitsink.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <algorithm>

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

        for (const TMapaEcf& m : MapasEcf) {
            if (m.Nlct != l.Nlct || !MapasIncluidos)
                continue;
            linhas << QStringLiteral("ECF") + n(5, 0, TKxDecimal(m.Nlct, 0), "NLCT") +
                          n(3, 0, TKxDecimal(m.CodMaq, 0), "CODMAQ") + n(16, 2, m.VlrCan, "VLRCAN") +
                          n(16, 2, m.VlrDes, "VLRDES") + n(16, 2, m.VlrIss, "VLRISS") +
                          n(6, 0, TKxDecimal(m.LeitZ, 0), "LEITZ") + n(6, 0, Numero(m.CupIni), "CUPINI") +
                          n(6, 0, Numero(m.CupFin), "CUPFIN") + n(3, 0, TKxDecimal(m.Cro, 0), "CRO");
        }
        for (const TVencimento& v : Vencimentos) {
            if (v.Nlct != l.Nlct)
                continue;
            linhas << QStringLiteral("VEN") + n(5, 0, TKxDecimal(v.Nlct, 0), "NLCT") +
                          n(2, 0, TKxDecimal(v.Mes, 0), "MES") + Data(v.DtVen) + n(16, 2, v.Valor, "VALOR") +
                          CampoTexto(6, l.NatOp);
        }
        for (const TClassificacao& c : Classificacoes) {
            if (c.Nlct != l.Nlct)
                continue;
            linhas << QStringLiteral("CLA") + n(5, 0, TKxDecimal(c.Nlct, 0), "NLCT") + CampoTexto(16, c.CodCla) +
                          n(12, 4, c.QtdCla, "QTDCLA") + CampoTexto(3, c.UmCla) + n(16, 2, c.BscIpi1, "BSCIPI_1") +
                          n(5, 2, c.PerIpi1, "PERIPI_1") + n(16, 2, c.VlrIpi1, "VLRIPI_1") +
                          CampoTexto(3, c.CodSit) + n(3, 0, TKxDecimal(c.NumItem, 0), "NUMITEM") +
                          n(16, 2, c.VlrPro, "VLRPRO") + n(16, 2, c.VlrDesc, "VLRDESC") +
                          n(6, 2, c.PerRed, "PERRED") + n(16, 2, c.BscIcm, "BSCICM") + n(6, 2, c.PerIcm, "PERICM") +
                          CampoTexto(30, c.PkProduto) + CampoTexto(60, descricao(c.PkProduto.trimmed()));
        }
        for (const TImposto& t : Impostos) {
            if (t.Nlct != l.Nlct)
                continue;
            const QString centro = CodigoCentroCusto(t.Cc);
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
    for (int i : ordem) {
        const TLancamento& l = Lancamentos[i];
        for (const TClassificacao& c : Classificacoes) {
            if (c.Nlct != l.Nlct)
                continue;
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
        const QString codigo = CodigoServicoProduto(l.FkProduto, e.NatOp);
        if (!codigo.isEmpty())
            e.LctCodSrv = codigo;
        e.CodZfm = l.CodZfm;
        e.SeuPedidoNf = l.SeuPedido;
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
    for (const TParcela& p : Parcelas)
        if (p.PkOrigem == pkNota)
            daNota.append(p);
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
        e.VlNf = e.VlCtb = m.ValorLiquido;
        QVector<TAliquota> aliquotas;
        for (int i : mapa) {
            const TLinhaMapa& l = linhas[i];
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
