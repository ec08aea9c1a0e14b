#include "content/page_texts.h"

#include "text/cp936.h"

namespace mzws::content::pagetexts {
namespace {

// The head lines shared by the picture page and the blank template.
std::string headLines(const char* title, const char* eol) {
  std::string out;
  for (const char* line :
       {"<html>", "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
        "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">",
        "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">"}) {
    out += line;
    out += eol;
  }
  out += std::string("<title>") + title + "</title>" + eol;
  out += std::string("</head>") + eol;
  return out;
}

const std::string& noCopyMessage() {
  static const std::string message = text::cp936("没有复制权限!");
  return message;
}

}  // namespace

std::string picturePage(int position, bool gif) {
  std::string out = headLines("picture", "\n");
  out += "<body>\n";
  out += "<p><img border=\"0\" src=\"pic1" + std::to_string(position) + (gif ? ".gif" : ".jpg") +
         "\"></p>\n";
  out += "</body>\n";
  out += "</html>";
  return out;
}

std::string blankTemplate(const std::string& backgroundExtension) {
  std::string out = headLines("New Page 1", "\r\n");
  if (!backgroundExtension.empty())
    out += "<body background=mzbkimage" + backgroundExtension + "></body>\r\n";
  else
    out += "<body>\r\n</body>\r\n";
  out += "</html>\r\n";
  return out;
}

// The left button is 1 in event.buttons, as the scripts were written for; event.button counts
// it as 0 in this engine, so only that test reads event.buttons.
std::string scrollScript(int speedMs, bool copyProtected) {
  std::string out;
  out += "<script language\"javascript\">\n";
  out += "var currentpos,timer;\n";
  out += "function initialize()\n";
  out += "{\n";
  out += "  timer=setInterval(\"scrollwindow()\"," + std::to_string(speedMs) + ");\n";
  out += "}\n";
  out += "function sc(){\n";
  if (copyProtected) {
    out += "if (event.button==2){alert\n";
    out += "('" + noCopyMessage() + "');}\n";
  }
  out += "if (event.buttons==1){\n";
  out += "  clearInterval(timer);}\n";
  out += "} \n";
  out += "function scrollwindow()\n";
  out += " {\n";
  out += "   currentpos=document.body.scrollTop;\n";
  out += "   window.scroll(0,++currentpos);\n";
  out += "   if (currentpos != document.body.scrollTop)\n";
  out += "     clearInterval(timer);\n";
  out += " }\n";
  out += " document.onmousedown=sc\n";
  out += " document.ondblclick=initialize\n";
  if (copyProtected) {
    out += " document.onselectstart=new Function(\"event.returnValue=false;\");\n";
    out += " document.onkeydown=new Function(\"event.returnValue=false;\");\n";
  }
  out += " </script>";
  return out;
}

std::string copyScript() {
  std::string out;
  out += "<Script Language=\"javascript\">\n";
  out += "function Click(){\n";
  out += "if(event.button==2){alert\n";
  out += "('" + noCopyMessage() + "');}}\n";
  out += "document.onmousedown=Click;\n";
  out += "document.onselectstart=new Function(\"event.returnValue=false;\");\n";
  out += "document.onkeydown=new Function(\"event.returnValue=false;\");\n";
  out += "</Script>";
  return out;
}

int scrollSpeed(int stored) { return stored < 1 || stored > 200 ? 25 : stored; }

}  // namespace mzws::content::pagetexts
