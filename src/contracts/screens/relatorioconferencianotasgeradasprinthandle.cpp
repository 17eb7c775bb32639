#include "relatorioconferencianotasgeradasprinthandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

TRelatorioConferenciaNotasGeradasPrintHandle::TRelatorioConferenciaNotasGeradasPrintHandle(const TNotasGeradas& notas)
    : m_notas(notas)
{
}

TRelatorioConferenciaNotasGeradasPrintHandle::~TRelatorioConferenciaNotasGeradasPrintHandle() = default;

QString TRelatorioConferenciaNotasGeradasPrintHandle::Valor(const TKxDecimal& valor, int largura)
{
    QString texto = valor.Rescaled(2).ToString();
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    if (negativo)
        texto.remove(0, 1);
    const int ponto = texto.indexOf(QLatin1Char('.'));
    QString inteiro = ponto >= 0 ? texto.left(ponto) : texto;
    const QString decimais = ponto >= 0 ? texto.mid(ponto + 1) : QStringLiteral("00");
    for (int i = int(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    const QString formatado = (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') + decimais;
    return formatado.rightJustified(largura);
}

QVector<TRelatorioConferenciaNotasGeradasPrintHandle::TPagina> TRelatorioConferenciaNotasGeradasPrintHandle::Monta()
{
    if (Empresa.isEmpty())
        Empresa = RunTimeSession()->GetERPInfo()->NomeEmpresa;
    if (!Data.isValid())
        Data = GetDefaultConnection()->DATE();
    const QString regua(Largura, QLatin1Char('_'));
    QVector<TPagina> paginas;
    const auto cabecalho = [&] {
        TPagina pagina;
        pagina.append({2, 4, regua});
        pagina.append({3, 4, QStringLiteral("EMPRESA: ") + Empresa.left(40)});
        pagina.append({3, 52, QStringLiteral("DATA: ") + Data.toString(QStringLiteral("dd/MM/yyyy"))});
        pagina.append({3, 106, QStringLiteral("Folha.: ") +
                                   QStringLiteral("%1").arg(paginas.size() + 1, 4, 10, QLatin1Char('0'))});
        pagina.append({5, 4, QStringLiteral("CONFERENCIA DE NOTAS GERADAS")});
        pagina.append({6, 4, regua});
        pagina.append({8, 4, regua});
        pagina.append({9, 4, QStringLiteral("Razao Social") + QString(56, QLatin1Char(' ')) +
                                 QStringLiteral("valor         Vencimento")});
        pagina.append({10, 4, regua});
        paginas.append(pagina);
    };
    cabecalho();
    int linha = 11;
    TKxDecimal total;
    for (const TNotaGerada& nota : m_notas) {
        if (linha + 1 >= UltimaLinha) {
            cabecalho();
            linha = 11;
        }
        ++linha;
        TPagina& pagina = paginas.last();
        pagina.append({linha, 4, nota.nome.left(60).trimmed()});
        pagina.append({linha, 65, Valor(nota.valor)});
        pagina.append({linha, 84, nota.vencimento.toString(QStringLiteral("dd/MM/yyyy"))});
        total += nota.valor;
    }
    TPagina& pagina = paginas.last();
    pagina.append({linha + 1, 4, regua});
    pagina.append({linha + 1, 55, QStringLiteral("Total.:")});
    pagina.append({linha + 1, 65, Valor(total)});
    pagina.append({linha + 2, 4, regua});
    return paginas;
}

QStringList TRelatorioConferenciaNotasGeradasPrintHandle::Paginas()
{
    QStringList textos;
    for (const TPagina& pagina : Monta()) {
        QStringList linhas;
        for (const TCelula& celula : pagina) {
            while (linhas.size() <= celula.linha)
                linhas << QString();
            QString& texto = linhas[celula.linha];
            if (texto.size() < celula.coluna + celula.texto.size())
                texto = texto.leftJustified(celula.coluna + int(celula.texto.size()));
            texto.replace(celula.coluna, celula.texto.size(), celula.texto);
        }
        for (QString& texto : linhas) {
            while (texto.endsWith(QLatin1Char(' ')))
                texto.chop(1);
        }
        textos << linhas.join(QLatin1Char('\n'));
    }
    return textos;
}

void TRelatorioConferenciaNotasGeradasPrintHandle::PrintReport()
{
    const QVector<TPagina> paginas = Monta();
    KxWaitShow(QStringLiteral("Aguarde imprimindo comissões "), int(m_notas.size()));
    struct TEsconde {
        ~TEsconde() { KxWaitHide(); }
    } esconde;
    for (int i = 0; i < paginas.size(); ++i) {
        if (i > 0)
            NewPage();
        for (const TCelula& celula : paginas[i])
            PrintText(celula.linha, celula.coluna, celula.texto);
        KxWaitStep();
    }
}
