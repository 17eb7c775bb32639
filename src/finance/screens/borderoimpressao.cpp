#include "borderoimpressao.h"

#include "borderodao.h"
#include "dlgselprinter.h"
#include "fincheque.h"
#include "fincpag.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxprintertext.h"
#include "fincampos.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace borderoimpressao {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString Valor15(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble()).rightJustified(15, QLatin1Char(' '));
}

int Chave(const QMap<QString, int>& layout, const char* nome)
{
    return layout.value(QString::fromLatin1(nome), 0);
}

} // namespace borderoimpressao

namespace bimp = borderoimpressao;

QString TBorderoImpressao::PastaConfs()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Confs"));
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("Confs"));
}

QStringList TBorderoImpressao::LayoutPadrao()
{
    return {QStringLiteral("AlturaDaFolhaEmCC=45"), QStringLiteral("LarguraDaFolhaEmCC=120"),
            QStringLiteral("l_NomeEmpresa=03"),      QStringLiteral("c_NomeEmpresa=06"),
            QStringLiteral("l_NumAgencia=05"),       QStringLiteral("c_NumAgencia=21"),
            QStringLiteral("l_NumConta=06"),         QStringLiteral("c_NumConta=06"),
            QStringLiteral("l_NumDocumento=09"),     QStringLiteral("c_NumDocumento=03"),
            QStringLiteral("l_Descricao=09"),        QStringLiteral("c_Descricao=13"),
            QStringLiteral("l_Valor=09"),            QStringLiteral("c_Valor=35"),
            QStringLiteral("l_Total=37"),            QStringLiteral("c_Total=35"),
            QStringLiteral("l_Data=40"),             QStringLiteral("c_Data=06")};
}

QMap<QString, int> TBorderoImpressao::CarregaLayout(const QString& banco, const QString& pasta)
{
    const QString codigo = banco.trimmed();
    // The code names a file: only plain digits reach the path.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,5}$"));
    if (codigo.isEmpty() || codigo == QLatin1String("0") || !digitos.match(codigo).hasMatch())
        throw EKxError(bimp::U("-Arquivo de layout de \"bordero\" ref. ao banco \"") + codigo +
                       bimp::U("\" inexistente !"));
    const QString dir = pasta.isEmpty() ? PastaConfs() : pasta;
    const QString caminho = QDir(dir).filePath(QStringLiteral("b") + codigo + QStringLiteral("_bor.lay"));
    if (!QFileInfo::exists(caminho)) {
        QDir().mkpath(dir);
        // Written under a temporary name and renamed when complete.
        QSaveFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text))
            throw EKxError(bimp::U("-Não foi possível criar o arquivo de layout \"") + caminho + QStringLiteral("\"."));
        for (const QString& linha : LayoutPadrao())
            arquivo.write((linha + QLatin1String("\r\n")).toLatin1());
        if (!arquivo.commit())
            throw EKxError(bimp::U("-Não foi possível criar o arquivo de layout \"") + caminho + QStringLiteral("\"."));
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EKxError(bimp::U("-Não foi possível ler o arquivo de layout \"") + caminho + QStringLiteral("\"."));
    QMap<QString, int> layout;
    QTextStream in(&arquivo);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        bool ok = false;
        const int valor = linha.mid(igual + 1).trimmed().toInt(&ok);
        layout.insert(linha.left(igual).trimmed(), ok ? valor : 0);
    }
    return layout;
}

QVector<TTituloBordero> TBorderoImpressao::Titulos(const TSqlComando& comando)
{
    const auto dec = [](const QVariant& v) { return fincampos::Decimal(v, TKxDecimal(0, 4)); };
    QVector<TTituloBordero> titulos;
    for (const kxsql::TRow& r : kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params)) {
        TTituloBordero t;
        t.indice = kxsql::Text(r[1]).trimmed();
        t.numDocto = kxsql::Text(r[3]).trimmed();
        t.valorParcela = dec(r[5]);
        t.valorDoctoPag = dec(r[14]);
        t.valorJurosPag = dec(r[15]);
        t.valorMultaPag = dec(r[16]);
        t.valorOutrosAcresPag = dec(r[17]);
        t.valorDescontoPag = dec(r[18]);
        t.valorAbatimentoPag = dec(r[19]);
        t.valorOutrasDeducPag = dec(r[20]);
        t.valorAdiantamento = dec(r[21]);
        t.nome = kxsql::Text(r[22]).trimmed();
        t.titulo = kxsql::Key(r[26]);
        t.valorPagar = dec(r[27]);
        titulos << t;
    }
    return titulos;
}

TContaBordero TBorderoImpressao::Conta(qint64 conta)
{
    const TSqlComando comando = TBorderoDAO::SqlBancoDaConta(conta);
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    TContaBordero c;
    c.conta = conta;
    if (linhas.isEmpty())
        return c;
    const auto texto = [&](int i) { return kxsql::Text(linhas[0][i]).trimmed(); };
    c.banco = texto(0);
    c.agencia = texto(1) + QLatin1Char('-') + texto(2);
    c.numero = texto(3) + QLatin1Char('-') + texto(4);
    return c;
}

TKxDecimal TBorderoImpressao::ValorTitulo(const TTituloBordero& t)
{
    if (t.valorDoctoPag.Sign() > 0)
        return t.valorDoctoPag + t.valorJurosPag + t.valorMultaPag + t.valorOutrosAcresPag -
               (t.valorDescontoPag + t.valorAbatimentoPag + t.valorOutrasDeducPag + t.valorAdiantamento);
    return t.valorParcela;
}

TKxDecimal TBorderoImpressao::MontaPagina(TKxPrinterText& impressora, const QMap<QString, int>& layout,
                                          const QString& empresa, const TContaBordero& conta,
                                          const QVector<TTituloBordero>& titulos, const QDate& data)
{
    using bimp::Chave;
    impressora.SetLinhas(Chave(layout, "AlturaDaFolhaEmCC"));
    impressora.NovaPagina();
    impressora.Escreve(0, 1, QString(), {etInicializacao, etNegrito, etLinhas8});
    impressora.Escreve(Chave(layout, "l_NomeEmpresa"), Chave(layout, "c_NomeEmpresa"), empresa, {});
    impressora.Escreve(Chave(layout, "l_NumAgencia"), Chave(layout, "c_NumAgencia"), conta.agencia, {});
    impressora.Escreve(Chave(layout, "l_NumConta"), Chave(layout, "c_NumConta"), conta.numero, {});
    TKxDecimal total(0, 4);
    int linhaDoc = Chave(layout, "l_NumDocumento");
    int linhaDescricao = Chave(layout, "l_Descricao");
    int linhaValor = Chave(layout, "l_Valor");
    for (const TTituloBordero& t : titulos) {
        const TKxDecimal valor = ValorTitulo(t);
        impressora.Escreve(linhaDoc++, Chave(layout, "c_NumDocumento"), t.numDocto, {});
        impressora.Escreve(linhaDescricao++, Chave(layout, "c_Descricao"), t.nome.left(22), {});
        impressora.Escreve(linhaValor++, Chave(layout, "c_Valor"), bimp::Valor15(valor), {});
        total += valor;
    }
    impressora.Escreve(Chave(layout, "l_Total"), Chave(layout, "c_Total"), bimp::Valor15(total), {});
    impressora.Escreve(Chave(layout, "l_Data"), Chave(layout, "c_Data"),
                       QLocale(QLocale::Portuguese, QLocale::Brazil).toString(data, QStringLiteral("dd/MM/yyyy")), {});
    impressora.Escreve(0, 1, QString(), {etFonteNormal, etLinhas8});
    return total;
}

bool TBorderoImpressao::Imprime(TKxPrinterText& impressora, const QDate& data, const TContaBordero& conta,
                                const QVector<TTituloBordero>& titulos, const QString& pastaLayout, QWidget* owner,
                                TKxDecimal& total)
{
    const QMap<QString, int> layout = CarregaLayout(conta.banco, pastaLayout);
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = &impressora;
    if (!dialogo.Execute(owner))
        return false;
    total = MontaPagina(impressora, layout, RunTimeSession()->GetERPInfo()->NomeEmpresa, conta, titulos, data);
    impressora.Imprime();
    return true;
}

bool TBorderoImpressao::EmiteNovo(TKxPrinterText& impressora, const QString& numero, const QDate& data,
                                  const TContaBordero& conta, const QVector<TTituloBordero>& titulos,
                                  const QString& pastaLayout, QWidget* owner)
{
    const QString num = numero.trimmed();
    if (num.isEmpty() || num == QLatin1String("0"))
        throw EKxError(bimp::U("Entre com o número do Borderô para impressão !"));
    {
        TFinBordero existente;
        if (existente.LocalizaBordero(num))
            throw EKxError(bimp::U("Número de Borderô já existe!"));
    }
    for (const TTituloBordero& t : titulos)
        if (t.valorPagar.Sign() == 0)
            throw EKxError(bimp::U("-Título [") + t.numDocto +
                           bimp::U("] com Baixa Total realizada ! Nâo há valor à pagar !"));
    TKxDecimal total;
    if (!Imprime(impressora, data, conta, titulos, pastaLayout, owner, total))
        return false;

    TKxConnection* c = TKxConnection::GetDefault();
    TKxTransacao tx(c);
    try {
        TFinBordero bordero;
        bordero.NumCheque = num;
        bordero.ValorCheque = total;
        bordero.Favorecido = QStringLiteral("BORDERO");
        bordero.DtEmissao = data;
        bordero.ContaCorrente = conta.conta;
        for (const TTituloBordero& t : titulos) {
            auto titulo = TEntidadeCustom::Create<TfinCPag>();
            if (titulo->Load(t.titulo))
                bordero.AdicionaBaixa(titulo->UltimaBaixa(125));
            bordero.Indice = t.indice;
        }
        bordero.GravaBordero(0, num);
        tx.Commit();
    } catch (const EKxError& e) {
        tx.Rollback();
        throw EKxError(bimp::U("-Erro na gravação da emissão do borderô !\r\n>> ") + e.Message());
    }
    return true;
}

bool TBorderoImpressao::Reimprime(TKxPrinterText& impressora, const QDate& data, const TContaBordero& conta,
                                  const QVector<TTituloBordero>& titulos, const QString& pastaLayout,
                                  QWidget* owner)
{
    TKxDecimal total;
    return Imprime(impressora, data, conta, titulos, pastaLayout, owner, total);
}
