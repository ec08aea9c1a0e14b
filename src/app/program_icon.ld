SECTIONS
{
  /* The program's icon, right after .interp: within the bytes icon replacement searches. */
  .mzws_icon : { KEEP(*(.mzws_icon)) }
}
INSERT AFTER .interp;
